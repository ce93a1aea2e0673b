// The action recorder: every action on the console during an exercise run, with the time
// since the run began and what the control was left at, kept in memory (appending is all a
// click pays) and told in the trainee's words for the window and the report. UI thread.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <string>
#include <string_view>

#include "trainer/console/console_state.h"

namespace trainer::exercise {

inline constexpr int kStartIgnored = -1;  // ПУСК was not accepted (power, run, ПОУ)

struct Action {
    qint64 ms = 0;        // since the run began
    std::string control;  // b6, nu, start, vr_tumbler_area, p_tumb_on, ...
    int value = 0;        // the switch or flag it left, the selector position; ПУСК: R or
                          // kStartIgnored
};

// What a control was left at (before ПУСК's R is known: kStartIgnored).
int ValueLeft(std::string_view control, const ConsoleState& s);

// "перемикач 6 піднято", "НУ", "індикація — ВР", "ПУСК: перевірку розпізнано".
QString Describe(const Action& action);
// "1:05.3" (minutes, seconds, tenths).
QString FormatTime(qint64 ms);

class Recorder {
public:
    Recorder() { clock_.start(); }
    qint64 now() const { return clock_.elapsed(); }
    // Starts the clock again (the run begins once the trainee has given a name).
    void restartClock() { clock_.restart(); }
    void record(std::string_view control, const ConsoleState& s);
    // Sets the value of the last action (ПУСК's R, known after the recognisers ran).
    void setLastValue(int value);
    const QList<Action>& actions() const { return actions_; }

private:
    QElapsedTimer clock_;
    QList<Action> actions_;
};

}  // namespace trainer::exercise
