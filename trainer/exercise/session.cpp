#include "trainer/exercise/session.h"

#include "trainer/panel/console_panel.h"

namespace trainer::exercise {

int TaskResult::tryCount() const {
    int n = int(tries.size());
    return outcome == Outcome::GaveUp ? n - 1 : n;
}

Session::Session(QList<Task> plan, QDateTime started) : started_(std::move(started)) {
    for (const Task& task : plan) results_.append({task});
    if (!results_.isEmpty()) results_.first().outcome = Outcome::InProgress;
}

void Session::actionStarting(std::string_view control, const ConsoleState& s) noexcept {
    if (previousRunGoing_ && !StartBlocked(StartBlock::RunGoing, s)) previousRunGoing_ = false;
    if (!finished() && control == JudgedKey(currentResult().task) && isTry(s)) atPress_ = s;
}

// A press is a try unless it is a step of a run already going in step mode (АВТОМ still
// off) or falls in the run the previous exercise's right try started.
bool Session::isTry(const ConsoleState& atPress) const {
    if (JudgedKey(currentResult().task) != "start") return true;
    if (atPress.StepMode && atPress.AutomOn == 0) return false;
    return !(previousRunGoing_ && StartBlocked(StartBlock::RunGoing, atPress));
}

void Session::actionDone(std::string_view control, const ConsoleState& s) noexcept {
    if (finished()) return;
    try {
        recorder_.record(control, s);
        if (control == "start" && pendingR_) recorder_.setLastValue(*pendingR_);
        pendingR_.reset();
        results_[current_].actions.append(recorder_.actions().last());
        if (atPress_ && control == JudgedKey(currentResult().task)) {
            const ConsoleState pressed = *atPress_;
            atPress_.reset();
            judge(pressed, s);
            return;
        }
    } catch (...) {
        // Out of memory at worst; the console action itself goes on unharmed.
    }
    notify(false);
}

void Session::recognised(int recognised) noexcept {
    // ПУСК's action is recorded when its handler is done; its R comes just before that.
    pendingR_ = recognised;
}

void Session::judge(const ConsoleState& atPress, const ConsoleState& after) {
    TaskResult& r = results_[current_];
    QList<Action> before = r.actions;
    before.removeLast();  // the judged press itself
    lastVerdict_ = Judge(r.task, atPress, before);
    lastVerdictTask_ = int(current_);
    r.tries.append({recorder_.now(), lastVerdict_->findings});
    if (lastVerdict_->correct) {
        previousRunGoing_ = StartBlocked(StartBlock::RunGoing, after);
        finishCurrent(Outcome::Right);
    } else {
        lastVerdict_->advice = Hint(r.task, after, r.actions);
        notify(true);
    }
}

void Session::giveUp(const ConsoleState& now) {
    if (finished()) return;
    TaskResult& r = results_[current_];
    lastVerdict_ = Judge(r.task, now, r.actions);
    lastVerdict_->correct = false;
    lastVerdictTask_ = int(current_);
    r.tries.append({recorder_.now(), lastVerdict_->findings});
    finishCurrent(Outcome::GaveUp);
}

QString Session::hint(const ConsoleState& now) const {
    if (finished()) return {};
    return Hint(currentResult().task, now, currentResult().actions);
}

void Session::finishCurrent(Outcome outcome) {
    TaskResult& r = results_[current_];
    r.outcome = outcome;
    r.endMs = recorder_.now();
    ++current_;
    if (!finished()) {
        results_[current_].outcome = Outcome::InProgress;
        results_[current_].startMs = r.endMs;
    }
    notify(true);
}

void Session::notify(bool judged) noexcept {
    if (!onChange) return;
    try {
        onChange(judged);
    } catch (...) {
        // The window's refresh must never end a console action.
    }
}

}  // namespace trainer::exercise
