// The guide of a guided exercise: from the console as it stands, the next step of the road,
// which controls of the console to mark for it and one short line of what to do and why.
// The step comes from the judge's findings (the recognition rows' road conditions), so
// every exercise that can be judged can be guided. Plain C++ over ConsoleState; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include "trainer/exercise/judge.h"

namespace trainer::exercise {

struct GuideStep {
    QStringList controls;  // console control names to mark ("nu", "b5", "p_tumb_on", ...)
    QString line;          // "Натисніть НУ: скидає регістри перед набором коду."
    bool ready = false;    // the step is the judged press itself
    int remaining = 0;     // how long the road still is: findings, a switch each for a code word
};

GuideStep NextStep(const Task& task, const ConsoleState& now, const QList<Action>& before);

// A wrong action in a guided exercise: one that touched none of the controls the step
// before it marked and left the road longer. Its name for the exercise window, or "" when
// the action was on the road.
QString WrongActionText(const GuideStep& before, const Action& action, const GuideStep& after);

}  // namespace trainer::exercise
