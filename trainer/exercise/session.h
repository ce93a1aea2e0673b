// One trainee run of exercises: watches the console (ConsoleObserver), records every action,
// judges the press that completes the current exercise, counts the tries and moves on after a
// right run or when the trainee gives up. The window shows it; the report is written from it.
// UI thread only.
#pragma once

#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

#include "trainer/console/console.h"
#include "trainer/exercise/guide.h"
#include "trainer/exercise/judge.h"
#include "trainer/exercise/recorder.h"

namespace trainer::exercise {

enum class Outcome { NotReached, InProgress, Right, GaveUp, Failed };  // Failed: a test's wrong try

struct Try {
    qint64 ms = 0;            // when it was judged, since the run began
    QList<Finding> findings;  // empty for the right try
};

// A ПІДКАЗКА press: when, and which try it came before (the number of tries judged then).
struct HintPress {
    qint64 ms = 0;
    int beforeTry = 0;
};

struct TaskResult {
    Task task;
    Outcome outcome = Outcome::NotReached;
    qint64 startMs = 0;
    qint64 endMs = 0;
    QList<Try> tries;  // judged presses; a give-up adds the console's state then
    QList<Action> actions;
    QStringList wrongActions;  // guided: the actions that left the road, as named then
    qint64 elapsedMs(qint64 now) const {
        return (outcome == Outcome::InProgress ? now : endMs) - startMs;
    }
    // Presses of the completing key (a give-up is not a try).
    int tryCount() const;
    QList<HintPress> hints;
};

class Session : public ConsoleObserver {
public:
    Session(QList<Task> plan, QDateTime started);

    void actionStarting(std::string_view control, const ConsoleState& s) noexcept override;
    void actionDone(std::string_view control, const ConsoleState& s) noexcept override;
    void recognised(int recognised) noexcept override;

    // Ends the current exercise as not done; the console's state is kept as its last try.
    void giveUp(const ConsoleState& now);
    QString hint(const ConsoleState& now) const;
    // Guided exercises: the step to mark now, and the wrong action just done ("" when none).
    GuideStep guide(const ConsoleState& now) const;
    const QString& wrongAction() const { return wrongAction_; }

    bool finished() const { return current_ >= results_.size(); }
    int current() const { return int(current_); }
    const TaskResult& currentResult() const { return results_[current_]; }
    const QList<TaskResult>& results() const { return results_; }
    const QDateTime& started() const { return started_; }
    qint64 now() const { return recorder_.now(); }
    // The verdict of the last judged press or give-up, and the exercise it was for.
    const std::optional<Verdict>& lastVerdict() const { return lastVerdict_; }
    int lastVerdictTask() const { return lastVerdictTask_; }

    // Who does the run and the plan's pass mark, for the report.
    void setTrainee(const QString& name) { trainee_ = name; }
    const QString& trainee() const { return trainee_; }
    void setPassPercent(int percent) { passPercent_ = percent; }
    int passPercent() const { return passPercent_; }
    // Starts the run's clock and date again; only before the first action is recorded (the
    // window asks for the trainee's name first).
    void restart(const QDateTime& started);
    // A ПІДКАЗКА press during the current exercise: recorded with its time, it lowers the
    // exercise's score.
    void noteHint();
    // The run is over (all done, or the trainer closes); null while it goes on.
    const QDateTime& ended() const { return ended_; }
    void endRun();

    // Called after every change the window should show; `judged` when a try was judged or
    // an exercise ended (the report is then due).
    std::function<void(bool judged)> onChange;

private:
    bool isTry(const ConsoleState& atPress) const;
    void judge(const ConsoleState& atPress, const ConsoleState& after);
    void finishCurrent(Outcome outcome);
    void noteWrongAction(const ConsoleState& after);
    void notify(bool judged) noexcept;

    QList<TaskResult> results_;
    qsizetype current_ = 0;
    QDateTime started_;
    Recorder recorder_;
    std::optional<ConsoleState> atPress_;
    std::optional<int> pendingR_;
    std::optional<Verdict> lastVerdict_;
    int lastVerdictTask_ = -1;
    // Set when an exercise ends right while the run it started goes on: presses during that
    // run belong to it, not to the next exercise.
    bool previousRunGoing_ = false;
    std::optional<GuideStep> stepBefore_;  // guided: the step marked when an action began
    QString wrongAction_;
    QString trainee_;
    int passPercent_ = kDefaultPassPercent;
    QDateTime ended_;
};

}  // namespace trainer::exercise
