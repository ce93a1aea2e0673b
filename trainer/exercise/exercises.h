// The exercises an instructor can set: one per check instruction (named like its help file,
// e.g. UUV_2_CHECK), and the plan of a trainee run (one exercise, or several from a file).
// What each check expects of the console comes from the recognition table; this only says
// which rows make up each check. Pure data and parsing; any thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace trainer::exercise {

enum class Kind {
    Check,    // set up the console and press ПУСК: recognised by the rows below
    OrWrite,  // store the switches in an OR cell with ЗАП ОР (selector at ВР or РР)
    OrRead,   // load an OR cell onto the lamps with ЗАП ОР (selector at ОР)
};

struct Exercise {
    QString name;     // the instruction's base name: "../help/" + name + ".txt"
    QString caption;  // the menu item that opens the instruction
    Kind kind = Kind::Check;
    QList<int> rows;  // recognition rows of the check; the last one decides the run
    int rm = 0;       // RM checks: n, the n-th setting of row 3 (kRow3Settings)
};

// Every exercise, in the order of the check menus.
const QList<Exercise>& Exercises();
// By name, ignoring case; nullptr when there is none.
const Exercise* FindExercise(const QString& name);

// How an exercise is done: guided (the console marks each next step), practice (hints on
// request, counted) or test (no hints; the first judged press is the result).
enum class Mode { Guided, Practice, Test };

// One exercise of a run; the register exercises name their OR cell (00..33).
struct Task {
    const Exercise* exercise = nullptr;
    int cell = 0;
    Mode mode = Mode::Practice;
};

// A plan that cannot be made: the message says why and names the line.
class PlanError : public std::runtime_error {
public:
    explicit PlanError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// One line of a plan: "NAME" or, for OR_WRITE, OR_READ, OZU_WRITE and OZU_DZU_PZU_READ,
// "NAME nn" with the OR cell (digits 0..3; default 00), then optionally the mode ("guided",
// "practice", "test"; `fallback` when none is given). Throws PlanError.
Task ParseTask(const QString& line, Mode fallback = Mode::Practice);

// A plan longer than this is refused: a lesson is a handful of exercises, and a huge file
// would only make a huge report.
inline constexpr int kMaxTasks = 200;

// The pass mark of a plan that sets none: percent of the plan's maximum score.
inline constexpr int kDefaultPassPercent = 60;
// A bad line is quoted in an error message up to this many characters.
inline constexpr int kMaxQuoted = 80;

struct Plan {
    QList<Task> tasks;
    int passPercent = kDefaultPassPercent;  // "pass 70" in the file
};

// `--exercise` given an exercise line or a text file of them, one a line, in Windows-1251 or
// UTF-8 (with or without a byte-order mark). Blank lines are skipped, and '#' starts a comment
// that runs to the line's end (a whole line or after a name). "pass NN" sets the pass mark,
// NN percent of the plan's maximum score. Throws PlanError for an unknown name, a bad cell,
// a bad or repeated pass mark, a file in another encoding (UTF-16 and the like), an
// unreadable or empty file, more than kMaxTasks exercises; a bad line is quoted only up to
// kMaxQuoted characters.
// Exercises without a mode on their line take `fallback`.
Plan LoadPlanFile(const QString& nameOrFile, Mode fallback = Mode::Practice);
// The plan's exercises alone.
QList<Task> LoadPlan(const QString& nameOrFile, Mode fallback = Mode::Practice);

// "  NAME  caption" lines for `--exercise list`.
QStringList ExerciseListing();

}  // namespace trainer::exercise
