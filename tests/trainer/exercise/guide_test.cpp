// The guide over every exercise: following the marks from a fresh console reaches a right
// verdict, and one wrong action is named at once while the marks lead back.
#include "trainer/exercise/guide.h"

#include <gtest/gtest.h>

#include "tests/trainer/exercise/exercise_road.h"
#include "tests/trainer/trainer_fixture.h"

namespace trainer::test {
namespace {

using exercise::Exercises;
using exercise::GuideStep;
using exercise::NextStep;

// Does what a click on the named console control does.
void actOn(Console& c, const QString& name) {
    const std::string control = name.toStdString();
    for (int bit = 0; bit < kBitSwitches; ++bit) {
        if (control == BitSwitchName(bit)) return BitSwitchClick(c, bit);
    }
    for (int i = 0; i < kAddressSwitches; ++i) {
        if (control == AddressSwitchName(i)) return AddressSwitchClick(c, i);
    }
    for (std::size_t i = 0; i < kModeSwitches.size(); ++i) {
        if (control == kModeSwitches[i].name) return ModeSwitchClick(c, ModeSwitch(i));
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (control == kKeys[i].name) return press(c, Key(i));
    }
    for (std::size_t i = 0; i < kSelector.size(); ++i) {
        if (control == kSelector[i].area) return SelectorClick(c, int(i));
    }
    if (control == "p_tumb_on") return ShelfOnClick(c, Shelf::p);
    if (control == "poy") return poyClick(c);
    ADD_FAILURE() << "no console control " << control;
}

class GuideTest : public TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        writeFile("ReadWrite/OR12.txt", QByteArray(32, '1') + "\r\n");
    }
    static Task taskFor(const Exercise& e) { return {&e, e.kind == Kind::Check ? 0 : 12}; }

    // Clicks what is marked until the exercise is judged right; the steps taken.
    static int follow(WatchedConsole& w, const Task& task) {
        for (int steps = 1; steps <= 40; ++steps) {
            const GuideStep step = NextStep(task, w.console.state, w.session.currentResult().actions);
            if (step.controls.isEmpty()) {
                ADD_FAILURE() << "nothing marked: " << step.line.toStdString();
                return steps;
            }
            for (const QString& control : step.controls) actOn(w.console, control);
            if (w.session.finished()) return steps;
        }
        ADD_FAILURE() << "the marks went round in circles";
        return 0;
    }
};

TEST_F(GuideTest, FollowingTheMarksFromAFreshConsoleIsRight) {
    for (const Exercise& e : Exercises()) {
        SCOPED_TRACE(e.name.toStdString());
        const Task task = taskFor(e);
        WatchedConsole w({task});
        follow(w, task);
        ASSERT_TRUE(w.session.finished());
        EXPECT_EQ(w.session.results().first().outcome, exercise::Outcome::Right);
        EXPECT_EQ(w.session.results().first().tryCount(), 1);
    }
}

TEST_F(GuideTest, AWrongActionIsNamedAndTheMarksLeadBack) {
    const Exercise& uuv2 = *exercise::FindExercise("UUV_2_CHECK");
    const Task task{&uuv2};
    WatchedConsole w({task});
    ShelfOnClick(w.console, Shelf::p);
    const GuideStep before = NextStep(task, w.console.state, w.session.currentResult().actions);
    // Switch 3 is in no road of UUV2: raising it is wrong, and the code word step marks it.
    BitSwitchClick(w.console, 3);
    const GuideStep after = NextStep(task, w.console.state, w.session.currentResult().actions);
    const QString named =
        exercise::WrongActionText(before, w.session.currentResult().actions.last(), after);
    EXPECT_TRUE(named.startsWith("Не той крок: перемикач 3 піднято.")) << named.toStdString();
    // An action the step marked is never named.
    actOn(w.console, before.controls.first());
    const GuideStep next = NextStep(task, w.console.state, w.session.currentResult().actions);
    EXPECT_TRUE(exercise::WrongActionText(after, w.session.currentResult().actions.last(), next)
                    .isEmpty());
    follow(w, task);
    EXPECT_EQ(w.session.results().first().outcome, exercise::Outcome::Right);
    EXPECT_TRUE(w.console.state.SwitchRegister[3] == "0");
}

}  // namespace
}  // namespace trainer::test
