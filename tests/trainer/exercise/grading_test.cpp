// What an instructor grades by: plan files in the encodings a teacher's editor saves (and the
// ones it must refuse by name), comments and the pass mark; the score rule and the pass mark;
// the per-try CSV with decimal commas; trainee names; report names reserved exclusively by
// several trainers in one folder in the same second.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <thread>

#include "common/cp1251.h"
#include "tests/trainer/exercise/exercise_road.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/exercise/class_report.h"
#include "trainer/exercise/report.h"
#include "trainer/exercise/score.h"

namespace trainer::test {
namespace {

using exercise::Outcome;

// Writes each UTF-16 code unit low byte first, with no byte-order mark. For example, 'U' becomes
// 0x55 0x00 and 'У' (U+0423) becomes 0x23 0x04, so Latin text is full of NUL bytes.
QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// One plan file to load: its bytes, and either the exercises and pass mark it must yield or the
// text its error must contain.
struct PlanCase {
    const char* what;
    QByteArray bytes;
    QStringList names;  // the plan's exercises ("OR_READ 33" with a cell); empty: an error
    int pass;           // the pass mark; for an error unused
    const char* error;  // what the error must say
};

using PlanFileTest = TrainerTree;

TEST_F(PlanFileTest, EncodingsCommentsPassMarkAndQuotedLines) {
    const QString lesson =
        QStringLiteral("# Урок 3: перевірки\r\nUUV_2_CHECK  # спершу\r\nOR_READ 33\r\n");
    // One 10 MiB line of X after a valid name. The error must quote only a short part of it.
    const QByteArray huge = "UUV_2_CHECK\n" + QByteArray(10 * 1024 * 1024, 'X') + "\n";
    const PlanCase cases[] = {
        {"Windows-1251", common::EncodeCp1251(lesson), {"UUV_2_CHECK", "OR_READ 33"}, 60, ""},
        {"UTF-8", lesson.toUtf8(), {"UUV_2_CHECK", "OR_READ 33"}, 60, ""},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF" + lesson.toUtf8(),
         {"UUV_2_CHECK", "OR_READ 33"},
         60,
         ""},
        {"mark then a name", "\xEF\xBB\xBFUAS_CHECK\n", {"UAS_CHECK"}, 60, ""},
        {"comment glued to a name",
         "UAS_CHECK# x\nOR_WRITE 12 #cell for today\n",
         {"UAS_CHECK", "OR_WRITE 12"},
         60,
         ""},
        {"pass mark", "pass 75\nUAS_CHECK\n", {"UAS_CHECK"}, 75, ""},
        {"pass mark with % and a comment", "UAS_CHECK\nPASS 80% # strict\n", {"UAS_CHECK"}, 80, ""},
        {"pass mark 0", "pass 0\nUAS_CHECK\n", {"UAS_CHECK"}, 0, ""},
        {"UTF-16 LE",
         "\xFF\xFE" + utf16le(lesson),
         {},
         0,
         "is in UTF-16; save it as UTF-8 or Windows-1251"},
        {"UTF-16 BE", QByteArray("\xFE\xFF\x00U", 4), {}, 0, "is in UTF-16"},
        {"UTF-16 without a mark", utf16le(lesson), {}, 0, "holds NUL bytes, as UTF-16 does"},
        {"UTF-32", QByteArray("\xFF\xFE\x00\x00U\x00\x00\x00", 8), {}, 0, "is in UTF-32"},
        {"bad UTF-8 after its mark",
         "\xEF\xBB\xBFUAS_CHECK \xC3\n",
         {},
         0,
         "marked as UTF-8 but is not"},
        {"pass mark over 100",
         "pass 101\nUAS_CHECK\n",
         {},
         0,
         "line 1: \"pass 101\": the pass mark is a whole percent"},
        {"pass mark without a number",
         "UAS_CHECK\npass\n",
         {},
         0,
         "line 2: \"pass\": the pass mark"},
        {"pass mark twice",
         "pass 50\nUAS_CHECK\npass 70\n",
         {},
         0,
         "line 3: the pass mark is given twice"},
        {"comment only", "# UAS_CHECK\n   # pass 70\n", {}, 0, "names no exercise"},
        {"a huge bad line", huge, {}, 0, "line 2: unknown exercise \"XXXXXXXX"},
    };
    // Each case overwrites bin/plan.txt, which LoadPlanFile then finds by the bare name.
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bin/plan.txt", c.bytes);
        try {
            const exercise::Plan plan = exercise::LoadPlanFile("plan.txt");
            QStringList names;
            for (const Task& t : plan.tasks) {
                // Register exercises are listed with their cell, so "OR_READ 33" shows that the
                // cell was parsed too.
                names.append(t.exercise->kind == Kind::Check
                                 ? t.exercise->name
                                 : t.exercise->name + " " + exercise::CellText(t.cell));
            }
            // The names are compared whole, so an error case that still loads fails here because
            // its expected list is empty.
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(plan.passPercent, c.pass);
        } catch (const exercise::PlanError& e) {
            // Only cases that expect no exercises may throw.
            EXPECT_TRUE(c.names.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error)))
                << e.message().toStdString();
            // A bad line is quoted, not echoed: at most 80 of its characters.
            EXPECT_LT(e.message().size(), 300) << e.message().size();
        }
    }
}

TEST(ScoreTest, ExerciseScoresAndThePassMark) {
    struct Case {
        Outcome outcome;
        int wrongTries, hints, score;
    };
    // Points here follow 100 minus 20 per wrong try minus 10 per hint, never below 0. For example,
    // 2 wrong tries and 1 hint give 100 − 40 − 10 = 50, and 11 hints give 0. A million of each
    // still gives 0, and every outcome other than Right scores 0.
    const Case scores[] = {
        {Outcome::Right, 0, 0, 100},
        {Outcome::Right, 1, 0, 80},
        {Outcome::Right, 0, 1, 90},
        {Outcome::Right, 2, 1, 50},
        {Outcome::Right, 3, 4, 0},
        {Outcome::Right, 0, 11, 0},
        {Outcome::Right, 1000000, 1000000, 0},
        {Outcome::GaveUp, 0, 0, 0},
        {Outcome::InProgress, 0, 0, 0},
        {Outcome::NotReached, 0, 0, 0},
    };
    for (const Case& c : scores) {
        EXPECT_EQ(exercise::ExerciseScore(c.outcome, c.wrongTries, c.hints), c.score)
            << int(c.outcome) << " " << c.wrongTries << " " << c.hints;
    }
    struct Mark {
        int total, maximum, pass, percent;
        bool passed;
    };
    // Percent is total·100/maximum, truncated: 119/200 = 59.5 gives 59 and fails a 60 mark, while
    // 120/200 passes at exactly 60. 0 of 300 passes a 0 mark, but 0 of 0 never passes.
    const Mark marks[] = {
        {120, 200, 60, 60, true},   {119, 200, 60, 59, false},  {0, 300, 0, 0, true},
        {300, 300, 100, 100, true}, {299, 300, 100, 99, false}, {0, 0, 0, 0, false},
    };
    for (const Mark& m : marks) {
        // Fields in order: total, maximum, pass mark.
        exercise::PlanScore s{m.total, m.maximum, m.pass};
        EXPECT_EQ(s.percent(), m.percent) << m.total << "/" << m.maximum;
        EXPECT_EQ(s.passed(), m.passed) << m.total << "/" << m.maximum << " at " << m.pass;
    }
}

using TryCsvTest = TrainerTree;

// A wrong try, two hints and a right try; a hint then a give-up; the exercise the run ended
// in; an exercise never reached.
TEST_F(TryCsvTest, RowPerTryWithHintsScoresAndDecimalCommas) {
    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    const Exercise& read = *exercise::FindExercise("OR_READ");
    const Exercise& rm = *exercise::FindExercise("RM_1_CHECK");
    // Four tasks: a right UAS, a read that is abandoned, an RM check that is still open when the
    // run ends, and a second UAS never reached.
    WatchedConsole w({{&uas}, {&read, 21}, {&rm}, {&uas}});
    // The ';' in the name forces the CSV to quote that field on every row.
    w.session.setTrainee("Петренко; Іван");  // a ';' in the name is quoted
    w.session.setPassPercent(70);
    // Hints belong to the try they fall in: this one to try 1, the next one to try 2.
    w.session.noteHint();
    w.drive(without(rightRoad({&uas}), "ssp"));
    w.session.noteHint();
    // The right second try scores 100 − 20 − 2·10 = 60.
    for (Key key : {Key::stop, Key::nu, Key::zap_ssp, Key::start}) press(w.console, key);
    // A hint on the read, then giving up: 1 hint, 0 points.
    w.session.noteHint();
    w.session.giveUp(w.console.state);
    // Ending here leaves the RM check unfinished and the last UAS unreached.
    w.session.endRun();

    const QStringList csv = exercise::ReportCsv(w.session);
    SCOPED_TRACE(csv.join('\n').toStdString());
    // The header and one row per try or exercise: 2 for UAS, then 1 each for the read, the RM
    // check and the unreached UAS.
    ASSERT_EQ(csv.size(), 6);
    EXPECT_EQ(csv[0],
              "слухач;номер;вправа;назва;комірка;спроба;результат;час_с;підказки;помилки;"
              "бали;прохідний_бал;режим");
    // Columns: trainee, number, name, caption, cell, try, result, seconds, hints, mistakes,
    // score (on an exercise's last row), pass mark, mode.
    const QRegularExpression time("^\\d+,\\d$");
    struct Row {
        const char* start;
        const char* hints;
        const char* end;
    };
    const Row rows[] = {
        {"\"Петренко; Іван\";1;UAS_CHECK;ПЕРЕВІРКА УАС;;1;невірно;", "1",
         ";Не натиснуто ЗАП ССП (після НУ).;;70;тренування"},
        {"\"Петренко; Іван\";1;UAS_CHECK;ПЕРЕВІРКА УАС;;2;вірно;", "1", ";;60;70;тренування"},
        {"\"Петренко; Іван\";2;OR_READ;ЗЧИТУВАННЯ ОР;21;;не виконано (здався);", "1",
         ";0;70;тренування"},
        {"\"Петренко; Іван\";3;RM_1_CHECK;ПЕРЕВІРКА РМ1;;;не завершено;", "0", ";;0;70;тренування"},
        {"\"Петренко; Іван\";4;UAS_CHECK;ПЕРЕВІРКА УАС;;;не розпочато;", "0", ";;0;70;тренування"},
    };
    // Each row is checked by its start and end, then its time and hints fields.
    for (int i = 0; i < 5; ++i) {
        const QString row = csv[i + 1];
        EXPECT_TRUE(row.startsWith(QString::fromUtf8(rows[i].start))) << row.toStdString();
        EXPECT_TRUE(row.endsWith(QString::fromUtf8(rows[i].end))) << row.toStdString();
        // The remainder starts at the time field, so field 0 is the time and field 1 the hints.
        const QString rest = row.mid(QString::fromUtf8(rows[i].start).size());
        if (i < 4) {
            EXPECT_TRUE(time.match(rest.section(';', 0, 0)).hasMatch()) << rest.toStdString();
        } else {
            EXPECT_TRUE(rest.startsWith(";")) << "no time for an exercise never reached";
        }
        EXPECT_EQ(rest.section(';', 1, 1), rows[i].hints) << row.toStdString();
    }

    // The text tells the same: hints with their times, scores, the total and the mark.
    const QString text = exercise::ReportText(w.session).join('\n');
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains("Слухач: Петренко; Іван\nПочаток: 2026-12-08 09:30:00\nКінець: "));
    // Three hints in all, each listed with its time.
    EXPECT_EQ(text.count("  ПІДКАЗКА\n"), 3);
    EXPECT_TRUE(text.contains("Підказок: 2\nБали: 60 з 100\n"));
    EXPECT_TRUE(text.contains("Підказок: 1\nБали: 0 з 100\n"));
    // 60 + 0 + 0 + 0 of 400 is 15 %, under the 70 mark set above.
    EXPECT_TRUE(
        text.contains("РАЗОМ: 60 з 400 балів (15 %)\nПрохідний бал: 70 %. Залік: НЕ СКЛАДЕНО."));

    // And the class report reads the CSV back to the same numbers.
    const exercise::ReadReport back =
        exercise::ReadReportCsv(common::EncodeCp1251(csv.join("\r\n") + "\r\n"));
    EXPECT_EQ(back.trainee, "Петренко; Іван");
    EXPECT_EQ(back.passPercent, 70);
    ASSERT_EQ(back.exercises.size(), 4);
    EXPECT_EQ(back.exercises[0].outcome, Outcome::Right);
    EXPECT_EQ(back.exercises[0].tries, 2);
    // Hints are summed over the exercise's tries: 1 + 1 = 2.
    EXPECT_EQ(back.exercises[0].hints, 2);
    EXPECT_EQ(back.exercises[0].score, 60);
    EXPECT_EQ(back.exercises[1].outcome, Outcome::GaveUp);
    // The cell is read back as text, not as a number.
    EXPECT_EQ(back.exercises[1].cell, "21");
    EXPECT_FALSE(back.exercises[1].mistakes.isEmpty());
    EXPECT_EQ(back.exercises[2].outcome, Outcome::InProgress);
    // An unfinished exercise keeps the time it ran for, so its time is 0 or more.
    EXPECT_GE(back.exercises[2].ms, 0);
    EXPECT_EQ(back.exercises[3].outcome, Outcome::NotReached);
    // −1 marks "no time": the exercise was never reached.
    EXPECT_EQ(back.exercises[3].ms, -1);
    EXPECT_EQ(back.total(), 60);
    EXPECT_FALSE(back.passed());
}

// CheckedTrainee trims and collapses spaces. It refuses a name that starts with '=' or '-', or
// that holds '/', and returns "" for blank input. FileNamePart turns each run of other characters
// into a single '_' and drops them at the ends, so "Anna-Maria K." becomes "Anna_Maria_K".
TEST(TraineeNameTest, CheckedAndMadeFitForAFileName) {
    const struct {
        const char* given;
        const char* checked;  // "" when refused
        const char* filePart;
    } cases[] = {
        {"  Петренко   Іван ", "Петренко Іван", "Петренко_Іван"},
        {"O'Brien", "O'Brien", "O_Brien"},
        {"Anna-Maria K.", "Anna-Maria K.", "Anna_Maria_K"},
        {"Коваль Ґанна Євгенівна", "Коваль Ґанна Євгенівна", "Коваль_Ґанна_Євгенівна"},
        {"=HYPERLINK(\"x\")", "", "HYPERLINK_x"},
        {"-1", "", "1"},
        {"../../etc/passwd", "", "etc_passwd"},
        {"a/b", "", "a_b"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const auto& c : cases) {
        const QString given = QString::fromUtf8(c.given);
        EXPECT_EQ(exercise::CheckedTrainee(given), QString::fromUtf8(c.checked)) << c.given;
        EXPECT_EQ(exercise::FileNamePart(given), QString::fromUtf8(c.filePart)) << c.given;
    }
    // A checked name may be up to 60 characters long; 61 are refused.
    EXPECT_TRUE(exercise::CheckedTrainee(QString(60, u'я')).size() == 60);
    EXPECT_TRUE(exercise::CheckedTrainee(QString(61, u'я')).isEmpty());
    // The file part is cut to 40 characters.
    EXPECT_EQ(exercise::FileNamePart(QString(100, u'я')).size(), 40);
}

using ReportNameTest = TrainerTree;

TEST_F(ReportNameTest, TrainersInOneFolderInTheSameSecondNeverShareAName) {
    const QDateTime second(QDate(2026, 12, 8), QTime(9, 30, 5));
    // ReserveReport needs the folder to exist already.
    QDir().mkpath("class");
    // Four trainers with the same name and no name, and many more at once on threads.
    QStringList bases;
    // Four reservations of one name in one second: the first takes the plain name, and the second
    // ends in "_2".
    for (int i = 0; i < 4; ++i) bases.append(exercise::ReserveReport("class", second, "Іван"));
    // With an empty name, the base ends at the time stamp with no name part.
    bases.append(exercise::ReserveReport("class", second, ""));
    // The returned base has no extension and holds the folder's path.
    EXPECT_TRUE(bases[0].endsWith("/class/exercise_report_2026-12-08_09-30-05_Іван"));
    EXPECT_TRUE(bases[1].endsWith("_Іван_2"));
    EXPECT_TRUE(bases[4].endsWith("/exercise_report_2026-12-08_09-30-05"));
    // 4 threads × 25 reservations race for names in the same second.
    constexpr int kThreads = 4, kEach = 25;
    std::vector<QStringList> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                made[t].append(exercise::ReserveReport("class", second, "Група"));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const QStringList& list : made) bases += list;
    // All 5 + 100 = 105 bases must differ.
    EXPECT_EQ(QSet<QString>(bases.begin(), bases.end()).size(), 5 + kThreads * kEach);
    // Each reservation creates two files, the .txt and the .csv, so 210 files in all.
    EXPECT_EQ(QDir("class").entryList(QDir::Files).size(), 2 * (5 + kThreads * kEach));

    // A reserved set is then rewritten whole by its writer, with nothing left beside it.
    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    WatchedConsole w({{&uas}});
    {
        // The writer takes over the reserved base and writes the session's report to it.
        exercise::ReportWriter writer(bases[0]);
        QObject context;
        writer.write(w.session, &context, {});
        // Writing twice rewrites the same pair of files. The unchanged file count below shows that
        // nothing else is left in the folder.
        writer.write(w.session, &context, {});
    }
    // The text report is written in Windows-1251 and begins with its title.
    EXPECT_TRUE(readFile("bin/class/exercise_report_2026-12-08_09-30-05_Іван.txt")
                    .startsWith(common::EncodeCp1251("ЗВІТ")));
    EXPECT_EQ(QDir("class").entryList(QDir::Files).size(), 2 * (5 + kThreads * kEach));

    // A folder that cannot take them is an error naming the file.
    writeFile("bin/taken", "a file, not a folder");
    try {
        exercise::ReserveReport("taken", second, "");
        ADD_FAILURE() << "no error";
    } catch (const common::FileError& e) {
        // The error names the .txt file it could not create.
        EXPECT_TRUE(e.message().contains("exercise_report_2026-12-08_09-30-05.txt"))
            << e.message().toStdString();
    }
}

}  // namespace
}  // namespace trainer::test
