// The judge: given the exercise, the console as it stood when the trainee pressed the key
// that completes it (ПУСК for a check, ЗАП ОР for a register exercise) and the actions before
// that press, says whether the console recognises the check that was asked for and, when it
// does not, why: every finding in the order of the road (power, ПОУ, latches, address, НУ,
// code word, ЗАП ССП, ЗАП ОР, selector, АВТОМ). The code words and conditions are the
// recognition table's; nothing is copied. Plain C++ over ConsoleState; any thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "trainer/console/console_state.h"
#include "trainer/exercise/exercises.h"
#include "trainer/exercise/recorder.h"
#include "trainer/exercise/texts.h"

namespace trainer::exercise {

struct Finding {
    Text mistake;      // the text that names it (Text::PowerOff, Text::CodeWordRaise, ...)
    QStringList args;  // fill the text's %1, %2: switch numbers, cells, a control's name
    QString message() const;
};

struct Verdict {
    bool correct = false;
    QList<Finding> findings;    // empty when correct
    QList<int> recognisedRows;  // the rows whose set-up holds on the console, in table order
    QString advice;  // a wrong try: the next thing to do from the console as the press left it
    bool has(Text mistake) const;
};

// The findings follow the road: what keeps the key from taking effect, then the deciding
// recognition row's road conditions (recognizer.h) one by one, so a try the judge finds
// nothing wrong with is one the console recognises and runs as the instructions say.

// The key whose press is judged for the exercise: "start" or "zap_or".
std::string_view JudgedKey(const Task& task);

// `before` holds the actions since the exercise began, not counting the judged press.
Verdict Judge(const Task& task, const ConsoleState& atPress, const QList<Action>& before);

// The next thing to do from the console as it stands: the first finding, or "press ПУСК".
QString Hint(const Task& task, const ConsoleState& now, const QList<Action>& before);

// The exercise whose check the rows make (the deciding row last), or nullptr.
const Exercise* ExerciseRecognised(const QList<int>& rows, const ConsoleState& s);

// The bit switches to flip for the check's code word: the ones to raise and to lower, the
// fault switches raised, a memory test's variant switch when the variant is not accepted.
QList<int> SwitchesToFlip(const Exercise& e, const ConsoleState& s);

// "12" for OR cell 12.
QString CellText(int cell);

}  // namespace trainer::exercise
