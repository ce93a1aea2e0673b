/*
 * Drives the console panel handlers (start-up, bit, address and mode switches, momentary keys,
 * shelves) against a RecordingConsoleView and checks both the ConsoleState fields they change and
 * the pictures, visibility and lamp-timer interval they push to the view. Sweep stands in for the
 * recognition and transfer callbacks through the fixture's PanelCallsOverride, so a test picks
 * what recognition returns and counts how often each callback ran. Each PanelTest starts from a
 * console that InitConsole has already set up, with the start-up picture loads cleared. Several
 * tests rely on the order of steps inside a handler: when a picture fails to load, the state
 * changes made before it are kept and those after it are skipped.
 */
#include "trainer/panel/console_panel.h"

#include <gtest/gtest.h>

#include "recording_console_view.h"

namespace trainer {
namespace {

using test::RecordingConsoleView;

// What the recognition sweep returns and how often it ran, controlled by the test.
struct Sweep {
    // Static, so the captureless callbacks handed to PanelCallsOverride can reach them; the
    // fixture constructor zeroes all three before every test.
    static inline int result = 0;
    static inline int calls = 0;
    static inline int transfers = 0;
    static int recognize(Console&) {
        ++calls;
        return result;
    }
    static void transfer(Console&) { ++transfers; }
};

class PanelTest : public ::testing::Test {
protected:
    // calls_ is declared before view and console, so the override is built first and is already in
    // place when InitConsole runs in the body.
    PanelTest() : calls_({&Sweep::recognize, &Sweep::transfer}) {
        Sweep::result = Sweep::calls = Sweep::transfers = 0;
        // The view has to be attached before InitConsole, which loads the resting pictures into
        // it.
        console.view = &view;
        InitConsole(console);
        // Only the load log is cleared; `pictures` keeps the resting pictures, so shown() still
        // reports them, while `loads` holds only what the test itself caused.
        view.loads.clear();
    }

    // Switching shelf p on is what powers the panel: the power-on test sees PShelfOn and PanelLit
    // both become 1.
    void powerOn() { ShelfOnClick(console, Shelf::p); }
    // A full click on a momentary key: the press does the work and the release only restores the
    // picture.
    void press(Key key) {
        KeyMouseDown(console, key);
        KeyMouseUp(console, key);
    }
    // Fakes an automatic run in progress. RunLength -1 means no run, and RunTick 3 is a mid-run
    // value that later tests check was left alone.
    void startRun(int length) {
        s().RunLength = length;
        s().RunTick = 3;
    }
    ConsoleState& s() { return console.state; }

    PanelCallsOverride calls_;
    RecordingConsoleView view;
    Console console;
};

// Inputs that are not a plain "0" or "1": a padded " 0" becomes "1", while "2" and an empty line
// both become "0". A flag of 5 toggles to 1, then to 0.
TEST(ConsoleStateOps, ToggleOnOddValues) {
    Line line = " 0";
    ToggleBit(line);
    EXPECT_EQ(line, "1");
    line = "2";
    ToggleBit(line);
    EXPECT_EQ(line, "0");
    line = "";
    ToggleBit(line);
    EXPECT_EQ(line, "0");
    uint8_t flag = 5;
    ToggleFlag(flag);
    EXPECT_EQ(flag, 1);
    ToggleFlag(flag);
    EXPECT_EQ(flag, 0);
}

// Uses its own console and view, because the fixture's load log has already been cleared; PShelfOn
// starts at 1 to show that InitConsole resets it to 0.
TEST_F(PanelTest, StartUpShowsRestingPicturesInOrder) {
    RecordingConsoleView fresh;
    Console c;
    c.view = &fresh;
    c.state.PShelfOn = 1;
    InitConsole(c);
    EXPECT_EQ(c.state.PShelfOn, 0);
    // 32 bit switches, 5 keys, 5 mode switches, 4 address switches, ПОУ, selector, НУ, 36 lamps.
    ASSERT_EQ(fresh.loads.size(), 32u + 5u + 5u + 4u + 3u + 36u);
    // The counts fix the order: the 32 bit switches take indices 0–31, the keys start at 32, the
    // mode switches at 37 (accident, then autom at 38), and the four address switches end at 45.
    // ПОУ is at 46, the selector at 47 and НУ at 48, leaving 49–84 for lamp0–lamp35.
    EXPECT_EQ(fresh.loads.front().first, "b0");
    EXPECT_EQ(fresh.loads[32].first, "start");
    EXPECT_EQ(fresh.loads[37].first, "accident");
    EXPECT_EQ(fresh.loads[38].first, "autom");
    EXPECT_EQ(fresh.loads[48].first, "nu");
    EXPECT_EQ(fresh.loads.back().first, "lamp35");
    // b17 and b16 rest on different base pictures, so a switch's picture family depends on its
    // position and not only on its kind.
    EXPECT_EQ(fresh.shown("b17"), "or_adress_base.bmp");
    EXPECT_EQ(fresh.shown("b16"), "autom_base.bmp");
    EXPECT_EQ(fresh.shown("stop"), "ost_base.bmp");
    EXPECT_EQ(fresh.shown("tumbler"), "tumbler_off.bmp");
    EXPECT_EQ(fresh.shown("pou_otkl"), "pou_otkl_up.bmp");
    for (int i = 0; i < kLamps; ++i) EXPECT_EQ(fresh.shown(LampName(i)), "lamp_A.bmp");
    for (const ShelfSpec& shelf : kShelves) EXPECT_FALSE(fresh.visible.at(shelf.indicator));
    // `pictures` keeps the full relative path, while shown() strips it to the file name.
    EXPECT_EQ(fresh.pictures.at("lamp0"), "../Img/Photo/lamp_A.bmp");
}

// Set with power off, b17 shows the "_pressed_off" picture and keeps it when power comes on; only
// a later click redraws it, and then in the lit family.
TEST_F(PanelTest, LatchedSwitchesKeepTheirPictureWhenPowerComesOn) {
    BitSwitchClick(console, 17);
    EXPECT_EQ(s().SwitchRegister[17], "1");
    EXPECT_EQ(view.shown("b17"), "or_adress_base_pressed_off.bmp");
    ModeSwitchClick(console, ModeSwitch::accident);
    EXPECT_EQ(view.shown("accident"), "autom_base_pressed_off.bmp");
    powerOn();
    EXPECT_EQ(view.shown("b17"), "or_adress_base_pressed_off.bmp");
    BitSwitchClick(console, 16);
    EXPECT_EQ(view.shown("b16"), "autom_base_pressed.bmp");
    BitSwitchClick(console, 17);
    EXPECT_EQ(s().SwitchRegister[17], "0");
    EXPECT_EQ(view.shown("b17"), "or_adress_base.bmp");
    // Address switch index 3 is drawn on the control named or_adress_4: the control names count
    // from 1.
    AddressSwitchClick(console, 3);
    EXPECT_EQ(s().AddressSwitches[3], "1");
    EXPECT_EQ(view.shown("or_adress_4"), "or_adress_base_pressed.bmp");
}

TEST_F(PanelTest, ModeSwitchesToggleTheirFlagsAndAutomLeavesStepMode) {
    s().StepMode = 1;
    s().StepEnable = 0;
    s().ChisSchtOn = 7;  // an odd value counts as off
    ModeSwitchClick(console, ModeSwitch::chis_scht);
    EXPECT_EQ(s().ChisSchtOn, 1);
    EXPECT_EQ(view.shown("chis_scht"), "or_adress_base_pressed_off.bmp");
    EXPECT_EQ(s().StepMode, 1);  // only АВТОМ touches stepping
    // Switching АВТОМ on clears StepMode and sets StepEnable; switching it off again only changes
    // the flag and the picture.
    ModeSwitchClick(console, ModeSwitch::autom);
    EXPECT_EQ(s().AutomOn, 1);
    EXPECT_EQ(s().StepMode, 0);
    EXPECT_EQ(s().StepEnable, 1);
    ModeSwitchClick(console, ModeSwitch::autom);
    EXPECT_EQ(s().AutomOn, 0);
    EXPECT_EQ(view.shown("autom"), "autom_base.bmp");
}

// With power off a pressed key shows the "_pressed_off" variant, and with power on the lit
// "_pressed" one.
TEST_F(PanelTest, MomentaryKeysShowPressedOnDownAndBaseOnUp) {
    KeyMouseDown(console, Key::tr);
    EXPECT_EQ(view.shown("tr"), "autom_base_pressed_off.bmp");
    EXPECT_EQ(s().TrPressed, 1);
    KeyMouseUp(console, Key::tr);
    EXPECT_EQ(view.shown("tr"), "autom_base.bmp");
    EXPECT_EQ(s().TrPressed, 1);  // up changes only the picture
    powerOn();
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(view.shown("start"), "or_adress_base_pressed.bmp");
    KeyMouseUp(console, Key::start);
    EXPECT_EQ(view.shown("start"), "or_adress_base.bmp");
    KeyMouseDown(console, Key::nu);
    EXPECT_EQ(view.shown("nu"), "nu_base_pressed.bmp");
    KeyMouseUp(console, Key::nu);
    EXPECT_EQ(view.shown("nu"), "nu_base.bmp");
    // Power stays on, but with PanelLit cleared stop still shows ost_base_pressed.bmp rather than
    // an "_off" variant.
    s().PanelLit = 0;
    KeyMouseDown(console, Key::stop);
    EXPECT_EQ(view.shown("stop"), "ost_base_pressed.bmp");
    KeyMouseUp(console, Key::stop);
    EXPECT_EQ(view.shown("stop"), "ost_base.bmp");
}

TEST_F(PanelTest, StartWithPowerOffChangesOnlyThePicture) {
    s().AutomOn = 1;
    s().NuPressed = 1;
    // A non-default interval, so the test can see that the press leaves the lamp timer alone.
    view.interval = 50;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(Sweep::calls, 0);
    EXPECT_EQ(view.interval, 50);
    EXPECT_EQ(s().RunLength, -1);
    EXPECT_EQ(s().NuPressed, 1);
    EXPECT_EQ(view.shown("start"), "or_adress_base_pressed_off.bmp");
}

TEST_F(PanelTest, StartWithPouOffOnlyRestoresNormalBlink) {
    powerOn();
    otklClick(console);
    EXPECT_EQ(view.shown("pou_otkl"), "pou_otkl_off.bmp");
    // Fast blink is set first, so the reset to kNormalBlinkMs is the only observable effect of the
    // press.
    SetFastBlink(console);
    s().NuPressed = 1;
    s().AutomOn = 1;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(view.interval, kNormalBlinkMs);
    EXPECT_EQ(s().FastBlink, 0);
    EXPECT_EQ(Sweep::calls, 0);
    EXPECT_EQ(s().NuPressed, 1);
    EXPECT_EQ(s().RunLength, -1);
    poyClick(console);
    EXPECT_EQ(s().PouOn, 1);
    EXPECT_EQ(view.shown("pou_otkl"), "pou_otkl_up.bmp");
}

// Mid-run with StepMode not set, a press neither calls recognition nor moves RunTick.
TEST_F(PanelTest, StartIgnoredDuringAnAutomaticRun) {
    powerOn();
    startRun(50);
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(Sweep::calls, 0);
    EXPECT_EQ(s().RunTick, 3);
}

// АВТОМ on plus a recognition result of 0 starts a free run: RunLength 1000 from RunTick 0, and
// NuPressed is cleared.
TEST_F(PanelTest, StartWithAutomAndNothingRecognisedRunsFreeFor1000Ticks) {
    powerOn();
    ModeSwitchClick(console, ModeSwitch::autom);
    s().NuPressed = 1;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(Sweep::calls, 1);
    EXPECT_EQ(s().RunLength, 1000);
    EXPECT_EQ(s().RunTick, 0);
    EXPECT_EQ(s().StepMode, 0);
    EXPECT_EQ(s().NuPressed, 0);
}

// The same zero result without АВТОМ runs recognition once but starts neither a run nor step mode.
TEST_F(PanelTest, StartWithoutAutomAndNothingRecognisedStartsNothing) {
    powerOn();
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(Sweep::calls, 1);
    EXPECT_EQ(s().RunLength, -1);
    EXPECT_EQ(s().StepMode, 0);
}

// A result of 1 without АВТОМ enters step mode. The second press comes during a run with StepMode
// 1 and StepEnable 0; it is taken, so Sweep::calls counts both presses and reaches 2.
TEST_F(PanelTest, RecognisedRunWithoutAutomSteps) {
    powerOn();
    Sweep::result = 1;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(s().StepMode, 1);
    EXPECT_EQ(s().StepEnable, 1);
    // Waiting for ПУСК in the middle of a run: the press is accepted again.
    startRun(40);
    s().StepEnable = 0;
    Sweep::result = 0;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(Sweep::calls, 2);
    EXPECT_EQ(s().StepMode, 1);
    EXPECT_EQ(s().StepEnable, 1);
}

// A result of 1 with АВТОМ on leaves both the free run and step mode to the recognizer itself.
TEST_F(PanelTest, RecognisedRunWithAutomNeitherStepsNorRunsFree) {
    powerOn();
    s().AutomOn = 1;
    Sweep::result = 1;
    KeyMouseDown(console, Key::start);
    EXPECT_EQ(s().StepMode, 0);
    EXPECT_EQ(s().RunLength, -1);  // the fake recogniser started nothing itself
}

// The run pattern of the moment is copied into OrRegister (index 4 holds "3"), the run is ended
// with both counters at -1, and step mode is left with StepEnable set again.
TEST_F(PanelTest, StopFreezesTheRunAndLeavesStepMode) {
    powerOn();
    startRun(100);
    s().StepMode = 1;
    s().StepEnable = 0;
    s().OrRunPattern[4] = "3";
    press(Key::stop);
    EXPECT_EQ(s().OrRegister[4], "3");
    EXPECT_EQ(s().RunLength, -1);
    EXPECT_EQ(s().RunTick, -1);
    EXPECT_EQ(s().StepMode, 0);
    EXPECT_EQ(s().StepEnable, 1);
}

// The panel is not powered here. НУ clears the three momentary-key flags and writes OrRegister[28]
// and VrRegister[16] as "1". It keeps the latched АВТОМ, АВАР and switch-register values and the
// run length, and leaves step mode.
TEST_F(PanelTest, NuResetsKeysAndRegistersButNotLatches) {
    s().TrPressed = s().ZapOrPressed = s().ZapSspPressed = 1;
    s().AutomOn = s().AccidentOn = 1;
    s().SwitchRegister[3] = "1";
    s().StepMode = 1;
    s().StepEnable = 0;
    startRun(30);
    KeyMouseDown(console, Key::nu);
    EXPECT_EQ(s().NuPressed, 1);
    EXPECT_EQ(s().TrPressed + s().ZapOrPressed + s().ZapSspPressed, 0);
    EXPECT_EQ(s().AutomOn, 1);
    EXPECT_EQ(s().AccidentOn, 1);
    EXPECT_EQ(s().SwitchRegister[3], "1");
    EXPECT_EQ(s().OrRegister[28], "1");
    EXPECT_EQ(s().VrRegister[16], "1");
    EXPECT_EQ(s().RunLength, 30);
    EXPECT_EQ(s().StepMode, 0);
    EXPECT_EQ(s().StepEnable, 1);
}

// Power is off. Bits 16 and 31 are copied into VrRegister, but bit 15, though set, stays "0", so
// the copy does not cover bit 15.
TEST_F(PanelTest, ZapSspCopiesSwitchesEvenWithPowerOff) {
    s().SwitchRegister[16] = "1";
    s().SwitchRegister[31] = "1";
    s().SwitchRegister[15] = "1";
    KeyMouseDown(console, Key::zap_ssp);
    EXPECT_EQ(s().ZapSspPressed, 1);
    EXPECT_EQ(s().VrRegister[16], "1");
    EXPECT_EQ(s().VrRegister[31], "1");
    EXPECT_EQ(s().VrRegister[15], "0");
}

// The flag is set either way, but the transfer callback runs only once the panel is powered.
TEST_F(PanelTest, ZapOrTransfersOnlyWithPowerOn) {
    KeyMouseDown(console, Key::zap_or);
    EXPECT_EQ(s().ZapOrPressed, 1);
    EXPECT_EQ(Sweep::transfers, 0);
    powerOn();
    KeyMouseDown(console, Key::zap_or);
    EXPECT_EQ(Sweep::transfers, 1);
}

// Power-on ends the run and overwrites OrRegister with its reset pattern: index 0 becomes "1" and
// index 1 goes from "3" to "0". Shelf p is drawn on Image6, with imp_tumb as its indicator.
TEST_F(PanelTest, PowerOnDuringARunEndsItAndLoadsTheResetPattern) {
    startRun(500);
    s().OrRegister[1] = "3";
    s().StepMode = 1;
    powerOn();
    EXPECT_EQ(s().PShelfOn, 1);
    EXPECT_EQ(s().PanelLit, 1);
    EXPECT_EQ(s().RunLength, -1);
    EXPECT_EQ(s().RunTick, -1);
    EXPECT_EQ(s().OrRegister[0], "1");
    EXPECT_EQ(s().OrRegister[1], "0");
    EXPECT_EQ(view.shown("Image6"), "Shelf_p_small_on.bmp");
    EXPECT_TRUE(view.visible.at("imp_tumb"));
}

// Switching off zeroes lamp levels and both registers for every one of the kLamps indices, and
// sets RedrawAllLamps so every lamp is drawn again.
TEST_F(PanelTest, PowerOffClearsEverythingTheLampsShow) {
    powerOn();
    startRun(500);
    s().LampLevels[33] = "3";
    ShelfOffClick(console, Shelf::p);
    EXPECT_EQ(s().PShelfOn, 0);
    EXPECT_EQ(s().PanelLit, 0);
    EXPECT_EQ(s().RedrawAllLamps, 1);
    EXPECT_EQ(s().RunLength, -1);
    for (int i = 0; i < kLamps; ++i) {
        EXPECT_EQ(s().LampLevels[i], "0");
        EXPECT_EQ(s().OrRegister[i], "0");
        EXPECT_EQ(s().VrRegister[i], "0");
    }
    EXPECT_EQ(view.shown("Image6"), "Shelf_p_small.bmp");
    EXPECT_FALSE(view.visible.at("imp_tumb"));
}

// The state is copied first so the comparison shows the other shelves touch only their pictures
// and indicators.
TEST_F(PanelTest, OtherShelvesOnlyChangeTheirPictures) {
    const ConsoleState before = s();
    ShelfOnClick(console, Shelf::zu_2);
    EXPECT_EQ(view.shown("Image5"), "Shelf_zu_2_small_on.bmp");
    EXPECT_TRUE(view.visible.at("imzu_2_tumb"));
    ShelfOffClick(console, Shelf::dzu);
    EXPECT_EQ(view.shown("Image3"), "Shelf_dzu_small.bmp");
    EXPECT_EQ(s().PShelfOn, before.PShelfOn);
    EXPECT_EQ(s().OrRegister, before.OrRegister);
}

// The missing pictures accumulate, so each step keeps what the earlier ones left. ЗАП ССП sets its
// flag before the picture, and the copy into VrRegister comes after it.
TEST_F(PanelTest, MissingPictureKeepsEarlierStepsAndSkipsLaterOnes) {
    view.missing.insert(PhotoPath("autom_base_pressed_off.bmp"));
    s().SwitchRegister[20] = "1";
    EXPECT_THROW(KeyMouseDown(console, Key::zap_ssp), common::FileError);
    EXPECT_EQ(s().ZapSspPressed, 1);
    EXPECT_EQ(s().VrRegister[20], "0");  // the copy came after the picture

    EXPECT_THROW(BitSwitchClick(console, 0), common::FileError);
    EXPECT_EQ(s().SwitchRegister[0], "1");

    EXPECT_THROW(ModeSwitchClick(console, ModeSwitch::autom), common::FileError);
    EXPECT_EQ(s().AutomOn, 1);
    // Set directly because the failed АВТОМ click may not have reached its stepping change; the
    // stop check at the end depends on this value.
    s().StepMode = 1;

    view.missing.insert(PhotoPath("Shelf_p_small_on.bmp"));
    // PShelfOn is set before the picture, while PanelLit and the reset pattern come after it and
    // so stay unchanged.
    EXPECT_THROW(powerOn(), common::FileError);
    EXPECT_EQ(s().PShelfOn, 1);
    EXPECT_EQ(s().PanelLit, 0);
    EXPECT_EQ(s().OrRegister[0], "0");

    view.missing.insert(PhotoPath("or_adress_base_pressed_off.bmp"));
    s().NuPressed = 1;
    // PanelLit is still 0, so start needs the "_pressed_off" picture; it fails before recognition
    // runs or NuPressed is cleared.
    EXPECT_THROW(KeyMouseDown(console, Key::start), common::FileError);
    EXPECT_EQ(Sweep::calls, 0);
    EXPECT_EQ(s().NuPressed, 1);

    view.missing.insert(PhotoPath("ost_base_pressed.bmp"));
    startRun(9);
    // Stop fails at its pressed picture, before the run is ended or step mode is left.
    EXPECT_THROW(KeyMouseDown(console, Key::stop), common::FileError);
    EXPECT_EQ(s().RunLength, 9);
    EXPECT_EQ(s().StepMode, 1);
}

// A second override whose recognizer throws: the error passes out of the press, and RunLength and
// NuPressed stay as they were even with АВТОМ on.
TEST_F(PanelTest, FailingRecogniserEndsThePress) {
    powerOn();
    s().AutomOn = 1;
    s().NuPressed = 1;
    PanelCallsOverride failing(
        {[](Console&) -> int { throw common::FileError(QStringLiteral("File not found")); },
         &Sweep::transfer});
    EXPECT_THROW(KeyMouseDown(console, Key::start), common::FileError);
    EXPECT_EQ(s().RunLength, -1);
    EXPECT_EQ(s().NuPressed, 1);
}

}  // namespace
}  // namespace trainer
