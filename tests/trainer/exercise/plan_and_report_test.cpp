// The exercise list and plans (names, OR cells, files and their errors) and the report an
// instructor reads: text and CSV from a run with a wrong and a right try, a give-up and an
// exercise never reached.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "tests/trainer/exercise/exercise_road.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/exercise/report.h"
#include "trainer/windows/check_menu_form.h"

namespace trainer::test {
namespace {

using exercise::LoadPlan;
using exercise::PlanError;

using PlanTest = TrainerTree;

// The size check comes first, so a missing or extra exercise fails before the per-name checks.
// Each exercise must then match a help file path built from its name.
TEST_F(PlanTest, EveryInstructionIsAnExerciseNamedLikeItsFile) {
    const QStringList files = CheckMenuHelpFiles();
    ASSERT_EQ(exercise::Exercises().size(), files.size());
    for (const Exercise& e : exercise::Exercises()) {
        EXPECT_TRUE(files.contains("../help/" + e.name + ".txt")) << e.name.toStdString();
        EXPECT_FALSE(e.caption.isEmpty());
        // Check exercises, and only they, carry rows; an exercise of any other kind must have an
        // empty row list.
        EXPECT_EQ(e.kind == Kind::Check, !e.rows.isEmpty()) << e.name.toStdString();
    }
    // The lookup ignores case: the lower-case name finds the exercise stored in upper case. An
    // unknown name gives nullptr rather than throwing.
    EXPECT_EQ(exercise::FindExercise("uuv_2_check")->name, "UUV_2_CHECK");
    EXPECT_EQ(exercise::FindExercise("NO_SUCH"), nullptr);
}

TEST_F(PlanTest, NamesCellsAndFiles) {
    // A bare exercise name, in any case, becomes a plan of one task.
    QList<Task> plan = LoadPlan("dzu_u_test");
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].exercise->name, "DZU_U_TEST");
    // A number after the name sets the task's OR cell; "12" is kept as the number 12.
    plan = LoadPlan("OR_WRITE 12");
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].cell, 12);

    // The file mixes a comment line, CRLF endings, a blank line and padded spaces. Only the three
    // exercise lines become tasks, so the second task is OR_READ with cell 33 and the third is
    // RM_2_CHECK.
    writeFile("bin/plan.txt", "# lesson 3\r\nUUV_2_CHECK\r\n\r\n  OR_READ 33  \r\nRM_2_CHECK\r\n");
    plan = LoadPlan("PLAN.TXT");  // file names are matched regardless of case
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[1].exercise->name, "OR_READ");
    EXPECT_EQ(plan[1].cell, 33);
    EXPECT_EQ(plan[2].exercise->rm, 2);
}

TEST_F(PlanTest, BadPlansSayWhatAndWhere) {
    // Returns the PlanError's message, or a marker when LoadPlan throws nothing, so each
    // expectation matches on text. Any other exception type still escapes the lambda.
    const auto message = [](const QString& arg) {
        try {
            LoadPlan(arg);
        } catch (const PlanError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_TRUE(message("NO_SUCH").contains("neither an exercise nor an exercise file"));
    // 12 and 33 were accepted above, but 4 is rejected: a cell must be two digits, each from 0 to
    // 3.
    EXPECT_TRUE(message("OR_WRITE 4").contains("two digits 0 to 3"));
    // An extra word after a cell and a cell given to an exercise that takes none both give the
    // same message.
    EXPECT_TRUE(message("OR_WRITE 12 3").contains("take an OR cell"));
    EXPECT_TRUE(message("UUV_2_CHECK 12").contains("take an OR cell"));

    writeFile("bin/bad.txt", "UUV_2_CHECK\nOR_READ\nUUV_9_CHECK\n");
    EXPECT_TRUE(message("bad.txt").contains("bad.txt, line 3: unknown exercise \"UUV_9_CHECK\""));
    writeFile("bin/empty.txt", "\n# nothing\n");
    // A file with only blank and comment lines is an error, not an empty plan.
    EXPECT_TRUE(message("empty.txt").contains("names no exercise"));
    // kMaxTasks + 1 lines must fail, and the message is expected to name 200 as the limit.
    writeFile("bin/long.txt", QByteArray("UAS_CHECK\n").repeated(exercise::kMaxTasks + 1));
    EXPECT_TRUE(message("long.txt").contains("more than 200 exercises"));
    // The explicit length of 4 keeps the NUL byte and the byte after it, where a plain C string
    // would end.
    writeFile("bin/binary.txt", QByteArray("\x01\x02\x00\xff", 4));
    EXPECT_TRUE(message("binary.txt").contains("holds NUL bytes"));
}

using ReportTest = TrainerTree;

TEST_F(ReportTest, TextAndCsvTellResultsTimesTriesAndMistakes) {
    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    const Exercise& read = *exercise::FindExercise("OR_READ");
    const Exercise& rm = *exercise::FindExercise("RM_1_CHECK");
    // Three tasks: UAS_CHECK, OR_READ at cell 21 and RM_1_CHECK. The first try drives UAS_CHECK
    // without its "ssp" step and so fails. СТОП, НУ, ЗАП ССП and ПУСК then make the second try
    // right. Giving up in OR_READ moves on to RM_1_CHECK, which is never tried.
    WatchedConsole w({{&uas}, {&read, 21}, {&rm}});
    w.drive(without(rightRoad({&uas}), "ssp"));  // wrong: no ЗАП ССП
    for (Key key : {Key::stop, Key::nu, Key::zap_ssp, Key::start}) press(w.console, key);
    w.session.giveUp(w.console.state);  // OR_READ given up

    // The report is a list of lines; joining them with '\n' lets one contains() check span several
    // lines in order.
    const QString text = exercise::ReportText(w.session).join('\n');
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.startsWith("ЗВІТ ПРО ВПРАВИ НА ТРЕНАЖЕРІ КР-1\nПочаток: 2026-12-08 09:30:00"));
    EXPECT_TRUE(text.contains(
        "Вправа 1: UAS_CHECK — «ПЕРЕВІРКА УАС»\nРежим: тренування\nРезультат: вірно\nЧас: "));
    EXPECT_TRUE(text.contains(
        "Спроб: 2\nПомилки:\n  спроба 1:\n    - Не натиснуто ЗАП ССП (після НУ).\nДії:\n"));
    EXPECT_TRUE(text.contains("  полицю П увімкнено\n"));
    EXPECT_TRUE(text.contains("  ПУСК: нічого не розпізнано\n"));
    EXPECT_TRUE(text.contains("  ПУСК: перевірку розпізнано\n"));
    EXPECT_TRUE(
        text.contains("Вправа 2: OR_READ — «ЗЧИТУВАННЯ ОР»\nКомірка ОР: 21\nРежим: тренування\n"
                      "Результат: не виконано (здався)"));
    // A given-up exercise with no tries still lists the mistakes found when giving up, under their
    // own heading. "(немає)" stands for an empty action list.
    EXPECT_TRUE(
        text.contains("Спроб: 0\nПомилки:\n  коли здався:\n"
                      "    - АВТОМ увімкнено: з ним ЗАП ОР нічого не робить; вимкніть його.\n"
                      "    - АДРЕС ОР задає комірку 00, а треба 21.\nДії:\n  (немає)\n"));
    // The exercise the run ended in.
    EXPECT_TRUE(text.contains(
        "Вправа 3: RM_1_CHECK — «ПЕРЕВІРКА РМ1»\nРежим: тренування\nРезультат: не завершено\n"));

    // The CSV has a row per try (its columns are tested with the scores).
    const QStringList csv = exercise::ReportCsv(w.session);
    SCOPED_TRACE(csv.join('\n').toStdString());
    // The 5 rows are the header, UAS_CHECK's two tries, one row for the OR_READ give-up and one
    // for the unfinished RM_1_CHECK, so csv[3] and csv[4] are the last two exercises.
    ASSERT_EQ(csv.size(), 5);
    // Fields are separated by ";" and the first field is empty. The cell column is empty for
    // exercises that take no cell.
    EXPECT_TRUE(csv[1].startsWith(";1;UAS_CHECK;ПЕРЕВІРКА УАС;;1;невірно;"));
    EXPECT_TRUE(csv[1].endsWith(";0;Не натиснуто ЗАП ССП (після НУ).;;60;тренування"))
        << csv[1].toStdString();
    EXPECT_TRUE(csv[3].startsWith(";2;OR_READ;ЗЧИТУВАННЯ ОР;21;;не виконано (здався);"));
    EXPECT_TRUE(csv[3].contains(
        ";0;\"АВТОМ увімкнено: з ним ЗАП ОР нічого не робить; вимкніть"));  // quoted: holds a ";"
    EXPECT_TRUE(csv[3].contains(" | АДРЕС ОР задає"));
    EXPECT_TRUE(csv[4].startsWith(";3;RM_1_CHECK;ПЕРЕВІРКА РМ1;;;не завершено;"));
    EXPECT_TRUE(csv[4].endsWith(";0;;0;60;тренування"));
}

TEST_F(ReportTest, WrittenWholeWithDateAndTimeInItsName) {
    const QDateTime started(QDate(2026, 12, 8), QTime(9, 30, 5));
    writeFile("bin/exercise_report_2026-12-08_09-30-05.txt", "an earlier run\r\n");
    // An existing report with the base name makes ReserveReport add "_2". It returns the path
    // without an extension and leaves the earlier file unchanged.
    EXPECT_EQ(exercise::ReserveReport(".", started, ""),
              path("bin/exercise_report_2026-12-08_09-30-05_2"));
    EXPECT_EQ(readFile("bin/exercise_report_2026-12-08_09-30-05.txt"), "an earlier run\r\n");

    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    WatchedConsole w({{&uas}});
    {
        // The writer uses the base name "report", giving report.txt and report.csv. waitForDone
        // blocks until the write has finished, so the files can be read after this block. The
        // callback sets failure only on error.
        exercise::ReportWriter writer("report");
        QObject context;
        QString failure;
        writer.write(w.session, &context, [&](const QString& m) { failure = m; });
        writer.waitForDone();
        EXPECT_TRUE(failure.isEmpty());
    }
    const QByteArray bytes = readFile("bin/report.txt");
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The text file uses CRLF line ends and CP1251, so it is decoded before its first line is
    // compared.
    EXPECT_EQ(common::DecodeCp1251(bytes).section("\r\n", 0, 0),
              "ЗВІТ ПРО ВПРАВИ НА ТРЕНАЖЕРІ КР-1");
    EXPECT_TRUE(
        common::DecodeCp1251(readFile("bin/report.csv")).startsWith("слухач;номер;вправа;"));
    // Exactly report.txt and report.csv may match, so nothing else written on the way may remain.
    EXPECT_EQ(QDir(path("bin")).entryList({"report*"}, QDir::Files).size(), 2) << "no leftovers";
}

}  // namespace
}  // namespace trainer::test
