#include "trainer/exercise/exercises.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "common/files.h"
#include "trainer/checks/check_menus.h"

namespace trainer::exercise {
namespace {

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

const Road* roadOf(const QString& name) {
    for (const Road& road : kRoads) {
        if (name == QLatin1String(road.name)) return &road;
    }
    return nullptr;
}

QList<Exercise> buildExercises() {
    static const QString kHelp = QStringLiteral("../help/");
    QList<Exercise> list;
    for (const CheckMenuItemSpec& item : checkMenuItems()) {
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
    static const QRegularExpression form(QStringLiteral("^[0-3][0-3]$"));
    if (!form.match(text).hasMatch()) return -1;
    return text.toInt();
}

}  // namespace

const QList<Exercise>& Exercises() {
    static const QList<Exercise> list = buildExercises();
    return list;
}

const Exercise* FindExercise(const QString& name) {
    for (const Exercise& e : Exercises()) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

Task ParseTask(const QString& line) {
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) throw PlanError(QStringLiteral("empty exercise name"));
    const Exercise* e = FindExercise(words[0]);
    if (!e) {
        throw PlanError(QStringLiteral("unknown exercise \"%1\" (trainer --exercise list shows "
                                       "them)")
                            .arg(words[0]));
    }
    Task task{e, 0};
    if (words.size() == 1) return task;
    if (e->kind == Kind::Check || words.size() > 2) {
        throw PlanError(QStringLiteral("\"%1\": only OR_WRITE, OR_READ, OZU_WRITE and "
                                       "OZU_DZU_PZU_READ take an OR cell (00 to 33)")
                            .arg(line.simplified()));
    }
    task.cell = parseCell(words[1]);
    if (task.cell < 0) {
        throw PlanError(
            QStringLiteral("\"%1\": the OR cell is two digits 0 to 3, 00 to 33").arg(words[1]));
    }
    return task;
}

QList<Task> LoadPlan(const QString& nameOrFile) {
    const QString first = nameOrFile.simplified().section(u' ', 0, 0);
    if (FindExercise(first)) return {ParseTask(nameOrFile)};
    if (!QFileInfo::exists(common::resolvePath(nameOrFile))) {
        throw PlanError(QStringLiteral("\"%1\" is neither an exercise nor an exercise file "
                                       "(trainer --exercise list shows the exercises)")
                            .arg(nameOrFile));
    }
    QStringList lines;
    try {
        lines = common::readTextLines(nameOrFile);
    } catch (const common::FileError& e) {
        throw PlanError(QStringLiteral("exercise file %1: %2").arg(nameOrFile, e.message()));
    }
    QList<Task> plan;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (plan.size() == kMaxTasks) {
            throw PlanError(QStringLiteral("exercise file %1 names more than %2 exercises")
                                .arg(nameOrFile)
                                .arg(kMaxTasks));
        }
        try {
            plan.append(ParseTask(line));
        } catch (const PlanError& e) {
            throw PlanError(QStringLiteral("exercise file %1, line %2: %3")
                                .arg(nameOrFile)
                                .arg(i + 1)
                                .arg(e.message()));
        }
    }
    if (plan.isEmpty()) {
        throw PlanError(QStringLiteral("exercise file %1 names no exercise").arg(nameOrFile));
    }
    return plan;
}

QStringList ExerciseListing() {
    QStringList lines;
    for (const Exercise& e : Exercises()) {
        lines.append(QStringLiteral("  %1  %2").arg(e.name, -24).arg(e.caption));
    }
    return lines;
}

}  // namespace trainer::exercise
