// The lamp engine's tick driven directly, with recording fakes for the console and print
// windows: idle display and parity, the dark override, pattern slots, FastBlink, step mode,
// the end of a run and the paper feed, the repaint after P off, a failing picture.
#include "trainer/console/lamp_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/files.h"
#include "trainer/console/lamp_levels.h"
#include "trainer/console/random.h"

namespace trainer {
namespace {

const QString kOff = kPhotoDir + "lamp_A.bmp";
const QString kSharp = kPhotoDir + "lamp_A_sharp_light.bmp";
const QString kSharpGreen = kPhotoDir + "lamp_A_sharp_light_green.bmp";

struct FakeView : ConsoleView {
    void loadPicture(std::string_view control, const QString& path) override {
        if (!failOn.isEmpty() && path == failOn) {
            throw common::FileError(common::CannotOpenMessage(path, "No such file or directory"));
        }
        loads.emplace_back(std::string(control), path);
        shown[std::string(control)] = path;
    }
    void setControlVisible(std::string_view, bool) override {}
    void setLampTimerInterval(int) override {}

    int loadsOf(int lamp) const {
        int n = 0;
        for (const auto& [control, path] : loads) n += control == "lamp" + std::to_string(lamp);
        return n;
    }
    int lampLoadsBelow(int lamps) const {
        int n = 0;
        for (int i = 0; i < lamps; ++i) n += loadsOf(i);
        return n;
    }
    QString picture(int lamp) const {
        auto it = shown.find("lamp" + std::to_string(lamp));
        return it == shown.end() ? QString() : it->second;
    }

    std::vector<std::pair<std::string, QString>> loads;
    std::map<std::string, QString> shown;
    QString failOn;
};

struct FakePrint : PrintView {
    bool isPrintVisible() const override { return visible; }
    void raisePaper(int pixels) override {
        paperTop -= pixels;
        calls.push_back("raise");
    }
    void showEndControls() override { calls.push_back("end"); }
    void StartPrint(bool) override {}

    bool visible = true;
    int paperTop = 714;
    std::vector<std::string> calls;
};

class LampEngine : public ::testing::Test {
protected:
    void SetUp() override {
        c.view = &view;
        c.print = nullptr;
        Random::instance().seed(7);
    }
    // The P shelf switched on with a register selected.
    void powerOn(int selector) {
        c.state.PShelfOn = 1;
        c.state.PanelLit = 1;
        c.state.SelectorPosition = selector;
    }
    void startRun(int length) {
        c.state.RunLength = length;
        c.state.RunTick = 0;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) LampsTick(c);
    }
    template <std::size_t N>
    static void fillLines(Lines<N>& lines, int from, int to, const char* text) {
        for (int j = from; j < to; ++j) lines[j] = text;
    }

    Console c;
    FakeView view;
};

TEST_F(LampEngine, IdleShowsRegisterAndLightsParityOnEvenRows) {
    powerOn(1);
    c.state.OrRegister[0] = "1";
    tick();
    EXPECT_EQ(c.state.LampLevels[0], "3");
    EXPECT_EQ(view.picture(0), kSharp);
    for (int j = 1; j < 8; ++j) EXPECT_EQ(c.state.LampLevels[j], "0") << j;
    EXPECT_EQ(view.lampLoadsBelow(32), 1);
    // Row 1 shows one lit lamp (odd): its parity lamp stays off; the dark rows count as even.
    EXPECT_EQ(c.state.LampLevels[32], "0");
    EXPECT_EQ(view.loadsOf(32), 0);
    for (int r = 1; r < 4; ++r) EXPECT_EQ(view.picture(32 + r), kSharpGreen) << r;

    c.state.OrRegister[1] = "1";
    tick();
    EXPECT_EQ(c.state.LampLevels[32], "3");
    EXPECT_EQ(view.picture(32), kSharpGreen);
    // A lit parity lamp is repainted on every tick; unchanged register lamps are not.
    view.loads.clear();
    tick();
    EXPECT_EQ(view.lampLoadsBelow(32), 0);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(view.loadsOf(32 + r), 1) << r;

    c.state.OrRegister[1] = "0";
    tick();
    EXPECT_EQ(c.state.LampLevels[32], "0");
    EXPECT_EQ(view.picture(32), kOff);
}

TEST_F(LampEngine, IdleSelectsRegisterAndOrShowsThroughWhilePanelLit) {
    powerOn(2);
    c.state.OrRegister[5] = "1";
    c.state.VrRegister[6] = "1";
    tick();
    EXPECT_EQ(c.state.LampLevels[5], "0");  // the selected register overwrites every line
    EXPECT_EQ(c.state.LampLevels[6], "3");
    c.state.PanelLit = 0;
    c.state.SelectorPosition = 3;
    c.state.RrRegister[7] = "1";
    tick();
    EXPECT_EQ(c.state.LampLevels[6], "0");
    EXPECT_EQ(c.state.LampLevels[7], "3");
}

TEST_F(LampEngine, DarkSelectorOrPowerOffDarkensAllLamps) {
    for (int selector : {0, 4, 1}) {
        powerOn(1);
        c.state.OrRegister.fill("1");
        tick();
        ASSERT_EQ(view.picture(0), kSharp);
        view.loads.clear();
        c.state.SelectorPosition = selector;
        if (selector == 1) c.state.PShelfOn = 0;
        tick();
        for (int i = 0; i < kLamps; ++i) {
            EXPECT_EQ(c.state.LampLevels[i], "0") << "selector " << selector << " lamp " << i;
            EXPECT_EQ(view.picture(i), kOff) << "selector " << selector << " lamp " << i;
        }
        // The parity lamps are set off again on every such tick; the others only once.
        view.loads.clear();
        tick();
        EXPECT_EQ(view.lampLoadsBelow(32), 0);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(view.loadsOf(32 + r), 1);
        c.state.OrRegister.fill("0");
    }
}

TEST_F(LampEngine, FrozenBlinkCodesGiveLevelsWithoutPicture) {
    powerOn(1);
    startRun(100);
    tick(3);
    FreezeRun(c.state);
    c.state.OrRegister[0] = "1";
    c.state.OrRegister[1] = "2";
    c.state.OrRegister[2] = "3";
    view.shown.clear();
    tick();
    EXPECT_EQ(c.state.LampLevels[0], "3");
    EXPECT_EQ(c.state.LampLevels[1], "6");
    EXPECT_EQ(c.state.LampLevels[2], "9");
    EXPECT_EQ(view.picture(1), QString());  // no picture for "6" or "9": the lamp keeps its own
    EXPECT_EQ(view.picture(2), QString());
    EXPECT_EQ(LampPicture(1, "6"), QString());
}

TEST_F(LampEngine, PatternsRegenerateOnSlotsZeroEightNine) {
    powerOn(1);
    startRun(50);
    for (int t = 0; t <= 20; ++t) {
        for (auto* pattern :
             {&c.state.OrRunPattern, &c.state.VrRunPattern, &c.state.RrRunPattern}) {
            fillLines(*pattern, 0, 32, "7");
        }
        ASSERT_EQ(c.state.RunTick, t);
        tick();
        const bool kept = c.state.OrRunPattern[0] == "7";
        const bool expected = !(t % 10 == 0 || t % 10 == 8 || t % 10 == 9);
        EXPECT_EQ(kept, expected) << "tick " << t;
        for (int j = 0; j < 32; ++j) {
            for (auto* pattern :
                 {&c.state.OrRunPattern, &c.state.VrRunPattern, &c.state.RrRunPattern}) {
                const Line& code = (*pattern)[j];
                EXPECT_TRUE(expected ? code == "7"
                                     : (code.size() == 1 && code[0] >= '0' && code[0] <= '3'))
                    << "tick " << t << " line " << j << " code " << code;
            }
        }
    }
}

TEST_F(LampEngine, PatternsFollowTheDrawOrderAndFastBlinkWritesOnlyThree) {
    for (uint8_t fast : {0, 1}) {
        powerOn(1);
        startRun(10);
        c.state.FastBlink = fast;
        Random::instance().seed(99);
        tick();
        Random::instance().seed(99);
        for (int j = 0; j < 32; ++j) {
            for (auto* pattern :
                 {&c.state.OrRunPattern, &c.state.VrRunPattern, &c.state.RrRunPattern}) {
                const int n = Random::instance().below(4);
                const std::string expected = (n == 3 || !fast) ? std::to_string(n) : "0";
                EXPECT_EQ((*pattern)[j], expected) << "fast " << int(fast) << " line " << j;
            }
        }
        // Tick 1 is odd: code "3" blinks at level "2", everything else is dark when fast.
        tick();
        for (int j = 0; j < 32; ++j) {
            const Line& code = c.state.OrRunPattern[j];
            if (fast) {
                EXPECT_EQ(c.state.LampLevels[j], code == "3" ? "2" : "0") << j;
            } else {
                EXPECT_EQ(c.state.LampLevels[j], code == "1" ? "3" : code == "3" ? "2" : "0") << j;
            }
        }
    }
}

TEST_F(LampEngine, BlinkCodesAndParityCodes) {
    EXPECT_STREQ(BlinkLevel("0", 3), "0");
    EXPECT_STREQ(BlinkLevel("1", 3), "3");
    EXPECT_STREQ(BlinkLevel("2", 4), "2");
    EXPECT_EQ(BlinkLevel("2", 3), nullptr);
    EXPECT_STREQ(BlinkLevel("3", 3), "2");
    EXPECT_EQ(BlinkLevel("3", 4), nullptr);
    EXPECT_EQ(BlinkLevel("7", 4), nullptr);

    ConsoleState& s = c.state;
    s.SelectorPosition = 2;
    auto& p = s.VrRunPattern;
    fillLines(p, 0, 36, "0");
    p = {"1", "1", "2", "2", "0", "0", "0", "0",  // tie 1/2 goes to "2"
         "1", "3", "3", "0", "0", "0", "0", "0",  // odd count: keeps "9"
         "0", "0", "0", "0", "0", "0", "0", "0",  // dark row: "3"
         "1", "1", "1", "1", "2", "2", "3", "3",  // "1" wins
         "5", "9", "5", "5"};
    UpdateParityCodes(s);
    EXPECT_EQ(p[32], "2");
    EXPECT_EQ(p[33], "9");
    EXPECT_EQ(p[34], "3");
    EXPECT_EQ(p[35], "1");
    EXPECT_EQ(s.OrRunPattern[32], "0");  // only the selected pattern
}

TEST_F(LampEngine, ParityLampsOfARunLightAtARandomLevel) {
    powerOn(3);
    startRun(10);
    tick();
    for (int r = 0; r < 4; ++r) {
        const Line& code = c.state.RrRunPattern[32 + r];
        const Line& level = c.state.LampLevels[32 + r];
        // Tick 0 is even: "1" and "2" light the lamp, "3" leaves it dark.
        if (code == "1" || code == "2") {
            EXPECT_TRUE(level == "1" || level == "2" || level == "3") << r << " " << level;
            EXPECT_EQ(view.picture(32 + r), LampPicture(32, level));
        } else {
            EXPECT_EQ(level, "0") << r;
        }
    }
}

TEST_F(LampEngine, StepModeAdvancesOncePerStep) {
    powerOn(1);
    startRun(3);
    c.state.StepMode = 1;
    c.state.StepEnable = 1;
    tick();
    EXPECT_EQ(c.state.RunTick, 1);
    EXPECT_EQ(c.state.StepEnable, 0);
    const auto levels = c.state.LampLevels;
    view.loads.clear();
    tick(5);
    EXPECT_EQ(c.state.RunTick, 1);
    EXPECT_EQ(c.state.LampLevels, levels);
    EXPECT_EQ(view.lampLoadsBelow(32), 0);

    for (int step = 2; step <= 3; ++step) {
        c.state.StepEnable = 1;  // an accepted ПУСК
        tick(4);
    }
    // The third step ended the run: back to automatic and idle.
    EXPECT_EQ(c.state.RunTick, -1);
    EXPECT_EQ(c.state.RunLength, -1);
    EXPECT_EQ(c.state.StepMode, 0);
    EXPECT_EQ(c.state.StepEnable, 1);
    EXPECT_EQ(c.state.PanelLit, 0);
}

TEST_F(LampEngine, FreeRunEndsAfterItsLengthAndClearsPanelLit) {
    powerOn(1);
    startRun(1000);
    tick(999);
    EXPECT_EQ(c.state.RunTick, 999);
    EXPECT_EQ(c.state.PanelLit, 1);
    tick();
    EXPECT_EQ(c.state.RunTick, -1);
    EXPECT_EQ(c.state.RunLength, -1);
    EXPECT_EQ(c.state.PanelLit, 0);
    // Idle again: the selected register is shown.
    c.state.OrRegister[4] = "1";
    tick();
    EXPECT_EQ(c.state.LampLevels[4], "3");
}

TEST_F(LampEngine, CounterPastItsLengthEndsTheRun) {
    powerOn(1);
    c.state.RunLength = 80;
    c.state.RunTick = 120;
    tick();
    EXPECT_EQ(c.state.RunLength, -1);
    EXPECT_EQ(c.state.RunTick, -1);
}

TEST_F(LampEngine, RunEndFeedsTheOpenPrintWindow) {
    FakePrint print;
    c.print = &print;
    powerOn(1);
    startRun(5);
    tick(5);
    EXPECT_EQ(print.paperTop, 714 - 6 * 5);
    const std::vector<std::string> expected = {"raise", "raise", "raise", "raise", "end", "raise"};
    EXPECT_EQ(print.calls, expected);
    // Idle ticks move nothing; a step-mode wait moves nothing either.
    tick(3);
    EXPECT_EQ(print.paperTop, 684);

    print.calls.clear();
    print.visible = false;
    startRun(4);
    tick(4);
    EXPECT_TRUE(print.calls.empty());
    EXPECT_EQ(c.state.RunLength, -1);
}

TEST_F(LampEngine, RepaintAfterPowerOff) {
    powerOn(1);
    tick();
    // P off: the console window's handler.
    c.state.PShelfOn = 0;
    PowerOffReset(c.state);
    c.state.RedrawAllLamps = 1;
    view.loads.clear();
    tick();
    EXPECT_EQ(c.state.RedrawAllLamps, 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(view.loadsOf(i), 1) << i;
    for (int i = 0; i < 32; ++i) EXPECT_EQ(view.picture(i), kOff) << i;
    view.loads.clear();
    tick();
    EXPECT_EQ(view.lampLoadsBelow(32), 0);
}

TEST_F(LampEngine, MissingPictureEndsTheTickWithStateKept) {
    powerOn(1);
    c.state.OrRegister[0] = "1";
    c.state.OrRegister[1] = "1";
    view.failOn = kSharp;
    EXPECT_THROW(tick(), common::FileError);
    EXPECT_EQ(c.state.LampLevels[0], "3");
    EXPECT_EQ(view.loadsOf(0), 0);
    EXPECT_EQ(view.loadsOf(1), 0);  // the tick ended at lamp 0
    view.failOn.clear();
    c.view = nullptr;  // no window at all: the state still moves on
    startRun(2);
    tick(2);
    EXPECT_EQ(c.state.RunLength, -1);
}

}  // namespace
}  // namespace trainer

namespace trainer {
namespace {

// After a run ends, the idle display's parity lamps follow the registers again: a row with
// an odd number of lit lamps shows its parity lamp dark, even when the run left it lit with
// its level already back at "0".
TEST_F(LampEngine, ParityLampsFollowTheRegistersAfterARunEnds) {
    powerOn(1);
    for (int j : {0, 2, 3, 7, 9, 10, 12, 14, 16, 18, 19, 22, 24, 25, 31}) c.state.OrRegister[j] = "1";
    for (int seed = 0; seed < 20; ++seed) {
        Random::instance().seed(seed);
        startRun(70);
        tick(69);
        // The last run tick: parity lamp 35 was lit earlier and its code now shows dark.
        view.shown["lamp35"] = kSharpGreen;
        c.state.ParityPictures[3] = "3";
        c.state.RrRunPattern[35] = c.state.OrRunPattern[35] = "0";
        tick(2);
        ASSERT_EQ(c.state.RunLength, -1);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(c.state.LampLevels[32 + r], r == 3 ? "0" : "3") << r;
            EXPECT_EQ(view.picture(32 + r), r == 3 ? kOff : kSharpGreen) << "seed " << seed << " row " << r;
        }
    }
}

}  // namespace
}  // namespace trainer
