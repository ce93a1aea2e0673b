// The class report: a folder (with subfolders) of three trainees' reports made by real runs,
// and files that are not reports to read; the page and the CSV it writes; and reports that
// are broken in every way the reader checks, each listed with its reason.
#include "trainer/exercise/class_report.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/files.h"
#include "tests/trainer/exercise/exercise_road.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/exercise/report.h"

namespace trainer::test {
namespace {

using exercise::Outcome;

// Fixture for the class-report tests, run inside the trainer tree, whose bin folder is the working
// directory (the tests pass "class" to the trainer but "bin/class" to writeFile and readFile).
// Both exercises are looked up once and dereferenced, so "UAS_CHECK" and "OR_READ" must exist in
// the exercise table.
class ClassReportTest : public TrainerTree {
protected:
    // A run's CSV written where a trainer with --report-dir would leave it.
    void save(const QString& file, WatchedConsole& w, const QString& trainee) {
        // The name goes into the session first because ReportCsv writes it on every row, and the
        // class report groups and sorts by it.
        w.session.setTrainee(trainee);
        // Ending the run before ReportCsv gives the CSV the finished session, so an exercise that
        // was still open reads back as unfinished rather than as running.
        w.session.endRun();
        // The class report searches subfolders, so the helper makes any missing folders on the
        // way, such as class/group1.
        QDir().mkpath(QFileInfo(file).path());
        common::WriteTextLines(file, exercise::ReportCsv(w.session));
    }
    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    const Exercise& read = *exercise::FindExercise("OR_READ");
};

// Expected scores: the first trainee gets 100 + 100 = 200 of 200. The second gets 80 for UAS (100
// minus 20 for one wrong try) and 0 for the abandoned read, so 80 of 200 = 40 %, under the 60 %
// mark. The third has a one-exercise plan, where a hint costs 10, so 90 of 100.
TEST_F(ClassReportTest, ThreeTraineesOneBrokenFileAPageAndACsv) {
    // Бондар: both right at once (200 of 200). Коваль: a wrong UAS try, then the OR read
    // given up (80 of 200, under the 60 % mark). Андрієнко, with another plan: UAS right after
    // a hint (90 of 100).
    writeFile("ReadWrite/OR21.txt", "10000000000001100000000000000000\r\n");  // a cell to read
    // A two-task plan: UAS, then the register read of cell 21, which is why the page names it
    // "комірка 21".
    WatchedConsole a({{&uas}, {&read, 21}});
    a.drive(rightRoad({&uas}));
    press(a.console, Key::stop);  // the UAS run ended, АВТОМ off for the register work
    ModeSwitchClick(a.console, ModeSwitch::autom);
    // without() returns a new road, so the two calls nest and drop two steps. Power is already on
    // from the UAS road.
    a.drive(without(without(rightRoad({&read, 21}), "power"), "code"));
    // This report goes into a subfolder, and the reader must find it there; its path comes back as
    // "group1/...".
    save("class/group1/exercise_report_2026-12-08_09-30-00_Бондар_Олег.csv", a, "Бондар Олег");
    WatchedConsole b({{&uas}, {&read, 21}});
    // Leaving out ЗАП ССП makes the first UAS try wrong. That try's reason reappears on the class
    // page as a table cell.
    b.drive(without(rightRoad({&uas}), "ssp"));
    // Stopping the run that started without ЗАП ССП, then НУ, ЗАП ССП and ПУСК, makes the second
    // try right. That gives 2 tries and 80 points.
    for (Key key : {Key::stop, Key::nu, Key::zap_ssp, Key::start}) press(b.console, key);
    // Giving up scores the read 0 and records it as "не виконано (здався)" in the class CSV.
    b.session.giveUp(b.console.state);
    save("class/group1/exercise_report_2026-12-08_09-30-00_Коваль_Ія.csv", b, "Коваль Ія");
    WatchedConsole c({{&uas}});
    // The hint is noted before the run starts, so the right first try still loses 10 points: 90.
    c.session.noteHint();
    c.drive(rightRoad({&uas}));
    // The session began at 9:30, but the class CSV shows 10:15:00 for this trainee, so the start
    // time comes from the file name and not from the session.
    save("class/exercise_report_2026-12-08_10-15-00_Андрієнко_Петро.csv", c, "Андрієнко Петро");
    // An old report from before the per-try CSV, and files that are not reports at all.
    writeFile("bin/class/group2/exercise_report_2026-11-01_08-00-00.csv",
              common::EncodeCp1251("номер;вправа;назва;комірка;результат;час_с;спроби;помилки\r\n"
                                   "1;UAS_CHECK;ПЕРЕВІРКА УАС;;вірно;5.0;1;\r\n"));
    // This .txt and notes.csv below appear neither among the reports nor among the unreadable
    // files. Only the old CSV report is listed as unreadable.
    writeFile("bin/class/exercise_report_2026-12-08_09-30-00_Бондар_Олег.txt", "the text report");
    writeFile("bin/class/notes.csv", "not a report");

    // Reads every report under the folder, writes class_report.html and class_report.csv into it,
    // and returns what it read.
    const exercise::ClassReport report = exercise::WriteClassReport("class");
    // Three reports, whatever the order on disk: the checks below show they are ordered by trainee
    // name.
    ASSERT_EQ(report.reports.size(), 3);
    EXPECT_EQ(report.reports[0].trainee, "Андрієнко Петро");  // by name
    EXPECT_EQ(report.reports[1].trainee, "Бондар Олег");
    EXPECT_EQ(report.reports[2].trainee, "Коваль Ія");
    // File paths are relative to the folder given and use forward slashes.
    EXPECT_EQ(report.reports[1].file, "group1/exercise_report_2026-12-08_09-30-00_Бондар_Олег.csv");
    EXPECT_EQ(report.reports[1].started, QDateTime(QDate(2026, 12, 8), QTime(9, 30)));
    EXPECT_EQ(report.reports[0].total(), 90);
    EXPECT_EQ(report.reports[1].total(), 200);
    // The second trainee's total: 80 + 0 = 80. The maximum is 200 because both exercises are in
    // that plan.
    EXPECT_EQ(report.reports[2].total(), 80);
    EXPECT_TRUE(report.reports[0].passed());
    // 80 of 200 is 40 %, under the 60 % mark, so this one failed.
    EXPECT_FALSE(report.reports[2].passed());
    // The old report has 8 columns and no per-try fields, so it is refused with a reason instead
    // of being skipped silently.
    ASSERT_EQ(report.unreadable.size(), 1);
    EXPECT_EQ(report.unreadable[0].file, "group2/exercise_report_2026-11-01_08-00-00.csv");
    EXPECT_TRUE(report.unreadable[0].reason.contains("не звіт про вправи цієї версії"));

    // The page is written in Windows-1251, so it is decoded from that code page before any text is
    // searched.
    const QString page = common::DecodeCp1251(readFile("bin/class/class_report.html"));
    SCOPED_TRACE(page.toStdString());
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\r\n"));
    EXPECT_TRUE(page.contains("<meta charset=\"windows-1251\">"));
    EXPECT_TRUE(page.contains("@page { size: A4;"));
    // The page must stand alone for printing or mailing, so it may hold no scripts, links or
    // imported styles.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import"}) {
        EXPECT_FALSE(page.contains(outside)) << outside << ": the page needs nothing from outside";
    }
    for (const char* name : {"Андрієнко Петро", "Бондар Олег", "Коваль Ія"}) {
        EXPECT_TRUE(page.contains(QString::fromUtf8(name))) << name;
    }
    EXPECT_TRUE(page.contains("1. ПЕРЕВІРКА УАС"));
    EXPECT_TRUE(page.contains("2. ЗЧИТУВАННЯ ОР, комірка 21"));
    // Each exercise cell shows points, tries and hints, in that order, split by <br>. This one is
    // the hint-only UAS of the third trainee.
    EXPECT_TRUE(page.contains("90&nbsp;б.<br>спроб: 1<br>підказок: 1<br>"));
    EXPECT_TRUE(page.contains("80&nbsp;б.<br>спроб: 2<br>підказок: 0<br>"));
    // The third trainee's plan lacks the OR read, so that cell is a dash and not a zero.
    EXPECT_TRUE(page.contains("<td>—</td>")) << "an exercise not in a trainee's plan";
    EXPECT_TRUE(page.contains(">3 з 3 (100&nbsp;%)<")) << "UAS: right by all three";
    // Only two trainees had the OR read in their plans, so the rate is over 2, not 3.
    EXPECT_TRUE(page.contains(">1 з 2 (50&nbsp;%)<")) << "OR read: right by one of the two";
    // Two of three passed: 2/3 = 66.67 %, shown as 66, so the percentage is truncated, not
    // rounded.
    EXPECT_TRUE(page.contains(">2 з 3 (66&nbsp;%)<")) << "passed the mark";
    EXPECT_TRUE(page.contains("200 з 200 (100&nbsp;%)"));
    EXPECT_TRUE(page.contains("не складено"));
    // The mistake text from the wrong try's CSV row is carried onto the page.
    EXPECT_TRUE(page.contains("<td>Не натиснуто ЗАП ССП (після НУ).</td>"));
    EXPECT_TRUE(page.contains("group2/exercise_report_2026-11-01_08-00-00.csv</b>: не звіт"));

    // The class CSV is also Windows-1251, with CRLF line ends; empty pieces after the last CRLF
    // are dropped.
    const QStringList csv = common::DecodeCp1251(readFile("bin/class/class_report.csv"))
                                .split("\r\n", Qt::SkipEmptyParts);
    SCOPED_TRACE(csv.join('\n').toStdString());
    // One header line, one line per trainee in name order, and the pass-rate line.
    ASSERT_EQ(csv.size(), 5);  // header, three trainees, the pass rates
    EXPECT_TRUE(
        csv[0].startsWith("слухач;початок;файл;1 ПЕРЕВІРКА УАС, тренування: результат;"
                          "1 ПЕРЕВІРКА УАС, тренування: бали;"));
    EXPECT_TRUE(csv[0].endsWith(";разом;максимум;відсоток;прохідний_бал;залік"));
    EXPECT_TRUE(csv[1].startsWith("Андрієнко Петро;2026-12-08 10:15:00;"));
    // Per exercise: result, points, tries, hints; here it is the third trainee's single UAS with 1
    // try and 1 hint.
    EXPECT_TRUE(csv[1].contains(";вірно;90;1;1;"));
    // The OR read columns stay empty for a trainee without it. Then come total 90, maximum 100,
    // percent 90, mark 60 and the verdict.
    EXPECT_TRUE(csv[1].endsWith(";;;;;;90;100;90;60;складено"));
    EXPECT_TRUE(csv[3].contains(";вірно;80;2;0;"));
    // The abandoned read shows 0 points, 0 tries and 0 hints.
    EXPECT_TRUE(csv[3].contains(";не виконано (здався);0;0;0;"));
    // The totals follow the earlier numbers: 80 of 200 is 40 %.
    EXPECT_TRUE(csv[3].endsWith(";80;200;40;60;не складено"));
    EXPECT_TRUE(csv[4].startsWith("Виконали вірно;;;3 з 3 (100 %);"));

    // Run again, the page is replaced, and its own CSV is not taken for a report.
    EXPECT_EQ(exercise::WriteClassReport("class").reports.size(), 3);
    // ReadClassReports only reads. Still one unreadable file means the class_report.csv just
    // written is neither taken as a report nor listed as broken.
    EXPECT_EQ(exercise::ReadClassReports("class").unreadable.size(), 1);
}

// A test's wrong try ends the exercise failed: the report says so on that row, and the class
// report reads it back failed (not unfinished) in the test's own column.
TEST_F(ClassReportTest, AFailedTestReadsBackFailed) {
    // The same exercise twice: first as a test, then as practice. Only the test is driven here.
    WatchedConsole w({{&uas, 0, exercise::Mode::Test}, {&uas, 0, exercise::Mode::Practice}});
    // In test mode a single wrong try (ЗАП ССП left out) ends the exercise, with no second try.
    w.drive(without(rightRoad({&uas}), "ssp"));
    ASSERT_EQ(w.session.results().first().outcome, Outcome::Failed);
    // Ending the run leaves the practice task unreached, but the report is still saved and read.
    save("class/exercise_report_2026-12-09_09-00-00_Лис_Іра.csv", w, "Лис Іра");
    const QStringList csv = common::SplitLines(common::DecodeCp1251(
        readFile("bin/class/exercise_report_2026-12-09_09-00-00_Лис_Іра.csv")));
    // Row 1 is try 1 of the test exercise, marked wrong in test mode.
    EXPECT_TRUE(csv[1].contains(";1;невірно (залік);")) << csv[1].toStdString();
    // The last three fields are score 0, pass mark 60 and mode "залік".
    EXPECT_TRUE(csv[1].endsWith(";0;60;залік")) << csv[1].toStdString();

    const exercise::ClassReport report = exercise::WriteClassReport("class");
    // If the report was refused, the reason it gave is printed to explain the failure.
    ASSERT_EQ(report.reports.size(), 1)
        << (report.unreadable.isEmpty() ? QString() : report.unreadable[0].reason).toStdString();
    EXPECT_EQ(report.reports[0].exercises[0].outcome, Outcome::Failed);
    EXPECT_EQ(report.reports[0].exercises[0].mode, exercise::Mode::Test);
    const QString page = common::DecodeCp1251(readFile("bin/class/class_report.html"));
    // A failed test gets the same "gaveup" cell style as an abandoned exercise, with its own
    // result text.
    EXPECT_TRUE(page.contains("<td class=\"gaveup\"><span class=\"result\">невірно (залік)"));
    // The column caption carries the mode, so the test and the practice run of UAS get separate
    // columns.
    EXPECT_TRUE(page.contains("ПЕРЕВІРКА УАС, залік"));
}

TEST_F(ClassReportTest, AnEmptyOrMissingFolder) {
    QDir().mkpath("empty");
    // An existing empty folder still gets a page, one that says no report was found.
    const exercise::ClassReport report = exercise::WriteClassReport("empty");
    EXPECT_TRUE(report.reports.isEmpty());
    EXPECT_TRUE(common::DecodeCp1251(readFile("bin/empty/class_report.html"))
                    .contains("немає жодного звіту"));
    // A folder that does not exist is an error, not an empty class.
    EXPECT_THROW(exercise::WriteClassReport("no_such_folder"), common::FileError);
}

TEST_F(ClassReportTest, WhatTheFilesSayIsShownAsTextNeverAsMarkup) {
    // The trainee and caption fields hold markup. The quoted mistakes field holds a ';' and an Ω.
    // Times use a decimal comma, and the second try is right with 80 points.
    const QString row = exercise::text(exercise::Text::CsvHeader) +
                        "\r\n<script>alert(1)</script> & Co;1;UAS_CHECK;<img src=x>;;1;невірно;"
                        "5,0;0;\"<b>bold</b>; Ω\";;60;залік\r\n"
                        "<script>alert(1)</script> & Co;1;UAS_CHECK;<img src=x>;;2;вірно;"
                        "9,0;0;;80;60;залік\r\n";
    // Saved again by a spreadsheet: UTF-8 with its mark, which the reader takes as well.
    writeFile("bin/class/exercise_report_x.csv", "\xEF\xBB\xBF" + row.toUtf8());
    const exercise::ClassReport report = exercise::WriteClassReport("class");
    ASSERT_EQ(report.reports.size(), 1);
    const QString page = common::DecodeCp1251(readFile("bin/class/class_report.html"));
    // None of the file's text may reach the page as markup.
    for (const char* markup : {"<script", "<img", "<b>bold"}) {
        EXPECT_FALSE(page.contains(markup)) << markup;
    }
    EXPECT_TRUE(page.contains("&lt;b&gt;bold&lt;/b&gt;"));
    EXPECT_TRUE(page.contains("&amp; Co"));
    // Ω has no Windows-1251 byte, so it must come out as a numeric character reference.
    EXPECT_TRUE(page.contains("&#937;")) << "a letter the page's code page lacks, as a reference";
}

// The same exercise in two modes makes two columns, each named with its mode; a report from
// before modes (no last column) reads as practice and shares the practice column.
TEST(ReportReadTest, ModesMakeColumnsOfTheirOwnAndOldReportsArePractice) {
    const QString header = exercise::text(exercise::Text::CsvHeader);
    // Cutting everything from the last ';' drops the mode column, which gives the header used
    // before modes existed.
    const QString oldHeader = header.left(header.lastIndexOf(u';'));
    const auto report = [](const QString& csv) {
        // The lambda encodes to Windows-1251 as a trainer would, and reads the result with the
        // same reader the class report uses.
        return exercise::ReadReportCsv(common::EncodeCp1251(csv));
    };
    // The class is built directly from parsed reports, so no folder is involved.
    exercise::ClassReport c;
    c.reports = {
        report(header + "\r\nІван;1;UAS_CHECK;ПЕРЕВІРКА УАС;;1;вірно;5,0;0;;100;60;навчання\r\n"
                        "Іван;2;UAS_CHECK;ПЕРЕВІРКА УАС;;1;вірно;4,0;0;;100;60;залік\r\n"),
        report(oldHeader + "\r\nОля;1;UAS_CHECK;ПЕРЕВІРКА УАС;;1;вірно;3,0;0;;100;60\r\n")};
    // "навчання" reads as Guided and "залік" as Test.
    EXPECT_EQ(c.reports[0].exercises[0].mode, exercise::Mode::Guided);
    EXPECT_EQ(c.reports[0].exercises[1].mode, exercise::Mode::Test);
    // With no mode column, every exercise reads as Practice.
    EXPECT_EQ(c.reports[1].exercises[0].mode, exercise::Mode::Practice);
    // The first CSV line is the header. Columns are numbered in the order they appear: the first
    // trainee's two modes, then the other trainee's practice UAS as the third.
    const QString csvHeader = exercise::ClassReportCsv(c).first();
    for (const char* column :
         {"1 ПЕРЕВІРКА УАС, навчання", "2 ПЕРЕВІРКА УАС, залік", "3 ПЕРЕВІРКА УАС, тренування"}) {
        EXPECT_TRUE(csvHeader.contains(QString::fromUtf8(column))) << column;
    }
    // The page uses the same mode-named captions; its second argument is left empty here.
    EXPECT_TRUE(exercise::ClassReportHtml(c, {}).join(u'\n').contains(
        QString::fromUtf8("ПЕРЕВІРКА УАС, залік")));
}

TEST(ReportReadTest, BrokenReportsAreRefusedWithTheirReason) {
    // A valid header line, so each case below fails because of its rows, except the first two,
    // which replace the header.
    const QString header = exercise::text(exercise::Text::CsvHeader) + "\r\n";
    // A right first try with a score of 100, pass mark 60 and practice mode: 13 fields in all.
    const QString good = "Іван;1;UAS_CHECK;ПЕРЕВІРКА УАС;;1;вірно;5,0;0;;100;60;тренування\r\n";
    const struct {
        const char* what;
        QString csv;
        const char* reason;
    } cases[] = {
        {"empty", "", "перший рядок: «»"},
        {"another CSV", "a;b;c\r\n1;2;3\r\n", "перший рядок: «a;b;c»"},
        {"no exercise", header, "немає жодної вправи"},
        {"short row", header + "Іван;1;UAS_CHECK\r\n", "рядок 2: 3 полів замість 13"},
        {"unknown mode", header + QString(good).replace("тренування", "іспит"), "поле «режим»"},
        {"mode changes",
         header + QString(good).replace(";100;", ";;").replace("вірно", "невірно") +
             QString(good).replace("тренування", "залік"),
         "рядок 3: поле «режим»"},
        {"unknown result", header + QString(good).replace("вірно", "добре"), "поле «результат»"},
        {"bad time", header + QString(good).replace("5,0", "5,05"), "поле «час_с»"},
        {"score over 100", header + QString(good).replace(";100;", ";101;"), "поле «бали»"},
        {"bad name", header + QString(good).replace("UAS_CHECK", "<b>"), "поле «вправа»"},
        {"bad cell", header + QString(good).replace(";;1;", ";44;1;"), "поле «комірка»"},
        {"open quote", header + "\"Іван;1\r\n", "незакрита лапка"},
        {"numbers skip", header + good + QString(good).replace(";1;UAS", ";3;UAS"),
         "не по порядку"},
        {"row after the score", header + good + good, "рядок 3: вправи йдуть не по порядку"},
        {"no score", header + QString(good).replace(";100;", ";;"), "у вправи 1 немає балів"},
        {"two trainees", header + good + QString(good).replace("Іван;1", "Петро;2"), "різні імена"},
        {"huge number", header + QString(good).replace(";0;;", ";99999999999;;"),
         "поле «підказки»"},
    };
    // Every case must be refused with a ReportReadError whose reason contains the expected text. A
    // case that is read is reported as a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            exercise::ReadReportCsv(common::EncodeCp1251(c.csv));
            ADD_FAILURE() << "read";
        } catch (const exercise::ReportReadError& e) {
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason)))
                << e.reason().toStdString();
        }
    }
    // The good row on its own is read, which shows the failures above come from the changes made
    // to it.
    EXPECT_EQ(exercise::ReadReportCsv(common::EncodeCp1251(header + good)).total(), 100);
    try {
        // One byte over kMaxReportBytes is refused by size alone, before any field is looked at.
        exercise::ReadReportCsv(QByteArray(exercise::kMaxReportBytes + 1, ';'));
        ADD_FAILURE() << "a huge file read";
    } catch (const exercise::ReportReadError& e) {
        EXPECT_TRUE(e.reason().contains("більший за 1024 КБ"));
    }
}

}  // namespace
}  // namespace trainer::test
