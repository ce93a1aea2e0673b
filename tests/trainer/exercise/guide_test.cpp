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

    // Clicks what is marked until the exercise ends; the steps taken.
    static int follow(WatchedConsole& w, const Task& task) {
        for (int steps = 1; steps <= 40; ++steps) {
            const GuideStep step =
                NextStep(task, w.console.state, w.session.currentResult().actions);
            if (step.controls.isEmpty()) {
                ADD_FAILURE() << "nothing marked: " << step.line.toStdString();
                return steps;
            }
            const int current = w.session.current();
            for (const QString& control : step.controls) actOn(w.console, control);
            if (w.session.current() != current) return steps;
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
    EXPECT_EQ(after.controls, QStringList{"nu"});  // НУ first; the code word's marks come next
    actOn(w.console, "nu");
    EXPECT_TRUE(
        NextStep(task, w.console.state, w.session.currentResult().actions).controls.contains("b3"));
    // An action the step marked is never named.
    const GuideStep next = NextStep(task, w.console.state, w.session.currentResult().actions);
    EXPECT_TRUE(
        exercise::WrongActionText(after, w.session.currentResult().actions.last(), next).isEmpty());
    follow(w, task);
    EXPECT_EQ(w.session.results().first().outcome, exercise::Outcome::Right);
    EXPECT_TRUE(w.console.state.SwitchRegister[3] == "0");
}

// Every check, every switch not marked at the code word, raised before or after the first
// marked one: a raise that is named wrong is led back by the marks, so that following them
// from there still ends right.
TEST_F(GuideTest, AnySwitchRaisedWronglyAtTheCodeWordIsLedBack) {
    for (const Exercise& e : Exercises()) {
        if (e.kind != Kind::Check) continue;
        for (int bit = 0; bit < kBitSwitches; ++bit)
            for (const bool afterOne : {false, true}) {
                SCOPED_TRACE(e.name.toStdString() + ", switch " + std::to_string(bit) +
                             (afterOne ? " after one marked" : ""));
                const Task task = taskFor(e);
                WatchedConsole w({task});
                ShelfOnClick(w.console, Shelf::p);
                press(w.console, Key::nu);
                if (afterOne) {
                    const GuideStep code =
                        NextStep(task, w.console.state, w.session.currentResult().actions);
                    if (code.controls.isEmpty() || !code.controls.first().startsWith(u'b'))
                        continue;
                    actOn(w.console, code.controls.first());
                }
                const GuideStep before =
                    NextStep(task, w.console.state, w.session.currentResult().actions);
                if (before.controls.contains(QString::fromStdString(BitSwitchName(bit)))) continue;
                BitSwitchClick(w.console, bit);
                const GuideStep after =
                    NextStep(task, w.console.state, w.session.currentResult().actions);
                if (exercise::WrongActionText(before, w.session.currentResult().actions.last(),
                                              after)
                        .isEmpty())
                    continue;
                follow(w, task);
                ASSERT_TRUE(w.session.finished());
                EXPECT_EQ(w.session.results().first().outcome, exercise::Outcome::Right);
            }
    }
}

TEST_F(GuideTest, ModesFromThePlanAndWhatEachAllows) {
    writeFile("bin/modes.txt", "UAS_CHECK guided\nOR_WRITE 12 test\nUUV_1_CHECK\n");
    const QList<Task> plan = exercise::LoadPlan("modes.txt", exercise::Mode::Test);
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].mode, exercise::Mode::Guided);
    EXPECT_EQ(plan[1].mode, exercise::Mode::Test);
    EXPECT_EQ(plan[1].cell, 12);
    EXPECT_EQ(plan[2].mode, exercise::Mode::Test);  // the --mode given for the run
    EXPECT_EQ(exercise::LoadPlan("UUV_1_CHECK practice").first().mode, exercise::Mode::Practice);

    // Guided: a wrong action is kept with the exercise as it was named.
    WatchedConsole w({plan[0], plan[1]});
    ShelfOnClick(w.console, Shelf::p);
    BitSwitchClick(w.console, 2);
    EXPECT_TRUE(w.session.wrongAction().startsWith("Не той крок: перемикач 2 піднято."));
    EXPECT_EQ(w.session.currentResult().wrongActions.size(), 1);
    follow(w, plan[0]);
    ASSERT_EQ(w.session.current(), 1);
    // Test: no hint, and the first judged press is the result.
    EXPECT_TRUE(w.session.hint(w.console.state).isEmpty());
    press(w.console, Key::zap_or);
    EXPECT_EQ(w.session.results()[1].outcome, exercise::Outcome::Failed);
    EXPECT_EQ(w.session.results()[1].tryCount(), 1);
    EXPECT_TRUE(w.session.finished());
}

}  // namespace
}  // namespace trainer::test
