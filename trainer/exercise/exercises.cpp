/*
 * Builds the list of exercises from the check menu items whose targets are help files, pairing
 * each with the recognition rows named in kRoads, and parses the plan a run follows. Exercises()
 * builds that list once and keeps it for the program's life, so the Exercise pointers held by
 * FindExercise's callers and by each Task stay valid. LoadPlanFile takes either a single exercise
 * line or a file name. A file's bytes are decoded, split into lines and stripped of '#' comments.
 * Each line is then read as a pass mark or a task, and every PlanError raised on a line is
 * prefixed with the file and line number.
 */
#include "trainer/exercise/exercises.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

#include "common/cp1251.h"
#include "common/files.h"
#include "trainer/exercise/guide.h"
#include "trainer/checks/check_menus.h"

namespace trainer::exercise {
namespace {

// One row of kRoads: the help-file base name, the kind, the recognition rows (empty for the
// register exercises, which Judge tests without rows) and the RM setting number, 0 for every check
// that is not an RM check.
struct Road {
    const char* name;
    Kind kind;
    QList<int> rows;
    int rm = 0;
};

// Which recognition rows each instruction's check is made of (the deciding row last). The
// memory read and write instructions are practised on the OR cells.
const Road kRoads[] = {
    {"KR_1_FULL_CHECK", Kind::Check, {1}},
    {"KR_1_SHORT_CHECK", Kind::Check, {2}},
    {"UPO_CHECK", Kind::Check, {5}},
    {"UAS_USP_CHECK", Kind::Check, {12}},
    {"AZPU_CHECK", Kind::Check, {13}},
    {"DIAGONAL_PRINT", Kind::Check, {14, 23}},
    {"PAPER_TRAFFIC", Kind::Check, {15, 24}},
    {"USDK_BO_CHECK", Kind::Check, {17}},
    {"USDK_BSKP_UPR_CHECK", Kind::Check, {18}},
    {"USDK_BNF_CHECK", Kind::Check, {19}},
    {"USDK_BSKP_ITSELF_CHECK", Kind::Check, {20}},
    {"USDK_STLK_AMZ_CHECK", Kind::Check, {21}},
    {"USDK_BSKP_1ST_CHANNEL", Kind::Check, {22}},
    {"OR_WRITE", Kind::OrWrite, {}},
    {"OZU_WRITE", Kind::OrWrite, {}},
    {"OR_READ", Kind::OrRead, {}},
    {"OZU_DZU_PZU_READ", Kind::OrRead, {}},
    {"DZU_U_TEST", Kind::Check, {25}},
    {"DZU_S_TEST", Kind::Check, {26}},
    {"OZU_SHP_TEST", Kind::Check, {27}},
    {"OZU_AP_TEST", Kind::Check, {28}},
    {"RM_1_CHECK", Kind::Check, {3}, 1},
    {"RM_2_CHECK", Kind::Check, {3}, 2},
    {"RM_3_CHECK", Kind::Check, {3}, 3},
    {"RM_4_CHECK", Kind::Check, {3}, 4},
    {"RM_5_CHECK", Kind::Check, {3}, 5},
    {"UAS_CHECK", Kind::Check, {6}},
    {"TOOLS_CHECK", Kind::Check, {7}},
    {"UUV_1_CHECK", Kind::Check, {8}},
    {"UUV_2_CHECK", Kind::Check, {9, 13}},
    {"UAS_BO_CHECK", Kind::Check, {10}},
    {"UAS_BSKP_CHECK", Kind::Check, {11}},
};

// Linear search by exact, case-sensitive name. nullptr means the menu item has no road, and
// buildExercises then leaves it out.
const Road* roadOf(const QString& name) {
    for (const Road& road : kRoads) {
        if (name == QLatin1String(road.name)) return &road;
    }
    return nullptr;
}

// Menu items whose target starts with "../help/" are instructions. The name is the target without
// that prefix and without its last four characters, so "../help/UPO_CHECK.txt" gives "UPO_CHECK".
// Items without a road are dropped, so the list follows the menu order, not the order of kRoads.
QList<Exercise> buildExercises() {
    static const QString kHelp = QStringLiteral("../help/");
    QList<Exercise> list;
    for (const CheckMenuItemSpec& item : CheckMenuItems()) {
        const QString target = QString::fromLatin1(item.target);
        if (!target.startsWith(kHelp)) continue;  // a sub-menu item
        const QString name = target.mid(kHelp.size()).chopped(4);
        const Road* road = roadOf(name);
        if (!road) continue;
        list.append(
            {name, QString::fromUtf8(item.caption).trimmed(), road->kind, road->rows, road->rm});
    }
    return list;
}

// "nn" with digits 0..3, as the number OrFileNumber gives (12 for "12").
int parseCell(const QString& text) {
    // Exactly two characters, each 0 to 3. One digit, a "4" or surrounding spaces give -1. "23" is
    // returned as the decimal number 23.
    static const QRegularExpression form(QStringLiteral("^[0-3][0-3]$"));
    if (!form.match(text).hasMatch()) return -1;
    return text.toInt();
}

// A piece of a plan line fit to quote in a message: at most kMaxQuoted characters (a huge
// line would otherwise be echoed whole) and no control characters.
QString quoted(const QString& text) {
    QString shown = text.left(kMaxQuoted);
    for (QChar& c : shown) {
        // Control characters become '?', so a message never carries a line break, tab or escape
        // taken from the file.
        if (c.category() == QChar::Other_Control) c = u'?';
    }
    // An 85-character line shows its first 80 characters followed by "...".
    if (text.size() > kMaxQuoted) shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

// The text of a plan file: UTF-8 with its byte-order mark, else UTF-8 when the bytes are
// valid UTF-8, else Windows-1251 (whose Cyrillic is hardly ever valid UTF-8). Files with a
// UTF-16 or UTF-32 mark, or with NUL bytes (UTF-16 without a mark), are refused by name
// rather than read as strange exercise names.
QString decodePlan(const QString& file, const QByteArray& bytes) {
    const auto refuse = [&](const char* what) {
        return PlanError(QStringLiteral("exercise file %1 is %2; save it as UTF-8 or "
                                        "Windows-1251 text")
                             .arg(file, QLatin1String(what)));
    };
    // The UTF-32 marks are tested before the UTF-16 ones because the little-endian UTF-32 mark
    // begins with the same two bytes as the little-endian UTF-16 mark.
    if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) ||
        bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
        throw refuse("in UTF-32");
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) throw refuse("in UTF-16");
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // A stateless decoder, so hasError reports only on this buffer. Bad bytes after a UTF-8
        // mark are refused, not retried as Windows-1251.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes.mid(3));
        if (utf8.hasError()) throw refuse("marked as UTF-8 but is not valid UTF-8");
        if (text.contains(QChar(0))) throw refuse("not text (it holds NUL characters)");
        return text;
    }
    // Tested before the UTF-8 attempt because NUL bytes are valid UTF-8 and would otherwise pass.
    if (bytes.contains('\0')) {
        throw refuse("not Windows-1251 or UTF-8 text (it holds NUL bytes, as UTF-16 does)");
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Any invalid UTF-8 sequence sends the whole file to Windows-1251, so a file that mixes the
    // two is read entirely as Windows-1251.
    return utf8.hasError() ? common::DecodeCp1251(bytes) : text;
}

// "pass 70" or "pass 70%": the pass mark line; nullopt for any other line.
std::optional<int> passMark(const QString& line) {
    // The bare word also matches, with an empty capture, so "pass" alone is refused as a bad pass
    // mark rather than read as an exercise name. "password" does not match, because "pass" must be
    // followed by whitespace or the line's end. Matching ignores case.
    static const QRegularExpression form(QStringLiteral("^pass(?:\\s+(.*))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression number(QStringLiteral("^(\\d{1,3})\\s*%?$"));
    const QRegularExpressionMatch n = number.match(m.captured(1).trimmed());
    // At most three digits, so "1000" fails the match instead of overflowing. "pass 70%" and "pass
    // 70 %" both give 70. "pass 101" matches the digits and is then refused by the range test.
    const int percent = n.hasMatch() ? n.captured(1).toInt() : -1;
    if (percent < 0 || percent > 100) {
        throw PlanError(QStringLiteral("%1: the pass mark is a whole percent 0 to 100 of the "
                                       "plan's maximum score, as in \"pass 70\"")
                            .arg(quoted(line)));
    }
    return percent;
}

}  // namespace

const QList<Exercise>& Exercises() {
    // Built on the first call and never changed afterwards; C++ makes the initialisation of a
    // function-local static thread-safe.
    static const QList<Exercise> list = buildExercises();
    return list;
}

const Exercise* FindExercise(const QString& name) {
    // The first match in menu order wins, and case is ignored: "upo_check" finds UPO_CHECK.
    for (const Exercise& e : Exercises()) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

Task ParseTask(const QString& line, Mode fallback) {
    QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // The mode is taken only from the last of at least two words. A line holding only "test" is
    // therefore read as an exercise name and refused as unknown.
    const std::optional<Mode> mode = words.size() > 1 ? ModeNamed(words.last()) : std::nullopt;
    if (mode) words.removeLast();
    if (words.isEmpty()) throw PlanError(QStringLiteral("empty exercise name"));
    const Exercise* e = FindExercise(words[0]);
    if (!e) {
        throw PlanError(QStringLiteral("unknown exercise %1 (trainer --exercise list shows "
                                       "them)")
                            .arg(quoted(words[0])));
    }
    // The cell stays 0 (cell 00) unless a second word follows.
    Task task{e, 0, mode.value_or(fallback)};
    if (words.size() == 1) return task;
    // A check never takes a second word, and no exercise takes three once the mode has been
    // removed, so "OR_WRITE 12 13" is refused here.
    if (e->kind == Kind::Check || words.size() > 2) {
        throw PlanError(QStringLiteral("%1: only OR_WRITE, OR_READ, OZU_WRITE and "
                                       "OZU_DZU_PZU_READ take an OR cell (00 to 33)")
                            .arg(quoted(line.simplified())));
    }
    task.cell = parseCell(words[1]);
    if (task.cell < 0) {
        throw PlanError(
            QStringLiteral("%1: the OR cell is two digits 0 to 3, 00 to 33").arg(quoted(words[1])));
    }
    return task;
}

Plan LoadPlanFile(const QString& nameOrFile, Mode fallback) {
    const QString first = nameOrFile.simplified().section(u' ', 0, 0);
    // When the first word names an exercise, the whole argument is parsed as one task line. A file
    // named like an exercise is therefore never opened.
    if (FindExercise(first)) return {{ParseTask(nameOrFile, fallback)}};
    if (!QFileInfo::exists(common::ResolvePath(nameOrFile))) {
        throw PlanError(QStringLiteral("%1 is neither an exercise nor an exercise file "
                                       "(trainer --exercise list shows the exercises)")
                            .arg(quoted(nameOrFile)));
    }
    QStringList lines;
    try {
        // A read failure becomes a PlanError naming the file. decodePlan already throws PlanError,
        // so its errors pass through this catch unchanged.
        lines = common::SplitLines(decodePlan(nameOrFile, common::ReadFileBytes(nameOrFile)));
    } catch (const common::FileError& e) {
        throw PlanError(QStringLiteral("exercise file %1: %2").arg(nameOrFile, e.message()));
    }
    Plan plan;
    bool passGiven = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Everything from the first '#' onward is dropped, so a '#' can never be part of a name or
        // a cell.
        const QString line = lines[i].section(u'#', 0, 0).trimmed();
        if (line.isEmpty()) continue;
        std::optional<Task> task;
        try {
            if (const std::optional<int> pass = passMark(line)) {
                // Thrown inside the try so that this message is also prefixed with the line
                // number.
                if (passGiven) throw PlanError(QStringLiteral("the pass mark is given twice"));
                passGiven = true;
                plan.passPercent = *pass;
                continue;
            }
            task = ParseTask(line, fallback);
        } catch (const PlanError& e) {
            throw PlanError(QStringLiteral("exercise file %1, line %2: %3")
                                .arg(nameOrFile)
                                .arg(i + 1)
                                .arg(e.message()));
        }
        // Tested before appending, so exactly 200 tasks are accepted and the 201st is refused.
        // Pass lines and blank lines do not count toward the limit.
        if (plan.tasks.size() == kMaxTasks) {
            throw PlanError(QStringLiteral("exercise file %1 names more than %2 exercises")
                                .arg(nameOrFile)
                                .arg(kMaxTasks));
        }
        plan.tasks.append(*task);
    }
    // A file holding only comments, blank lines or a pass mark is refused.
    if (plan.tasks.isEmpty()) {
        throw PlanError(QStringLiteral("exercise file %1 names no exercise").arg(nameOrFile));
    }
    return plan;
}

QList<Task> LoadPlan(const QString& nameOrFile, Mode fallback) {
    return LoadPlanFile(nameOrFile, fallback).tasks;
}

QStringList ExerciseListing() {
    QStringList lines;
    for (const Exercise& e : Exercises()) {
        // The negative width left-aligns each name in a 24-character field. A longer name pushes
        // its caption to the right.
        lines.append(QStringLiteral("  %1  %2").arg(e.name, -24).arg(e.caption));
    }
    return lines;
}

}  // namespace trainer::exercise
