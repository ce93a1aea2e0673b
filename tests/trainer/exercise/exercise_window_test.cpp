// End to end on the real windows (offscreen): the trainer started with an exercise file of
// three checks, the trainee clicking the console, the exercise window's verdicts and hint,
// and the report the instructor gets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "common/cp1251.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/exercise/exercise_form.h"
#include "trainer/start_up.h"
#include "trainer/windows/main_form.h"
#include "trainer/windows/trainer_windows.h"

namespace trainer::test {
namespace {

class ExerciseWindowTest : public TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        CreateWindows(console);
        main = Windows().Main_form;
    }
    void TearDown() override {
        form.reset();
        DestroyWindows();
        TrainerTree::TearDown();
    }

    void click(const char* name) {
        auto* w = main->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton);
    }
    void clickAll(std::initializer_list<const char*> names) {
        for (const char* name : names) click(name);
    }
    void dial(std::initializer_list<int> switches) {
        for (int n : switches) click(("b" + std::to_string(n)).c_str());
    }
    QString label(const char* name) const {
        auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no %1)").arg(name);
    }

    Console console;
    TMain_form* main = nullptr;
    std::unique_ptr<exercise::TExercise_form> form;
};

TEST_F(ExerciseWindowTest, WithoutExercisesNothingWatchesTheConsole) {
    EXPECT_EQ(console.observer, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_NE(w->objectName(), "Exercise_form");
    }
}

// The offscreen screen (800 × 600) is too small for the console and the exercise window side
// by side, so the placement rule is shown with a smaller stand-in for the console.
TEST_F(ExerciseWindowTest, PlacedBesideTheConsoleNotOverIt) {
    form = exercise::StartExercises(console, exercise::LoadPlan("UAS_CHECK"));
    const QRect screen = form->screen()->availableGeometry();
    QWidget stand(nullptr, Qt::FramelessWindowHint);
    stand.resize(300, 200);
    // At a scale factor the same screen has fewer window pixels (400 × 300 at 2): too few for
    // the window at all; the placement rule itself is held by ExercisePlacement below.
    if (screen.height() < form->frameGeometry().height() ||
        screen.width() < stand.width() + form->frameGeometry().width())
        GTEST_SKIP() << "the screen cannot hold the window beside anything at this scale";
    for (const QPoint at : {screen.topLeft(), QPoint(screen.right() - 300, screen.top() + 50),
                            QPoint(screen.left() + 250, screen.top())}) {
        stand.move(at);
        stand.show();
        form->placeBeside(stand);
        SCOPED_TRACE(at.x());
        EXPECT_FALSE(form->frameGeometry().intersects(stand.frameGeometry()));
        EXPECT_TRUE(screen.contains(form->frameGeometry())) << "off the screen";
    }
}

// A report that cannot be written (here in a folder where not even root may make a file):
// the window shows the whole reason, wrapped inside the hint, never cut off at the long file
// name, and the run counts as failed.
TEST_F(ExerciseWindowTest, AReportThatCannotBeWrittenShowsTheWholeReason) {
    const QList<exercise::Task> plan = exercise::LoadPlan("UUV_2_CHECK");
    exercise::RunSettings settings;
    settings.trainee = QStringLiteral("Петренко Іван");
    settings.reportDir = QStringLiteral("/proc/self/fdinfo");  // not even root may write there
    form = std::make_unique<exercise::TExercise_form>(console, plan, QDateTime::currentDateTime(),
                                                      settings);
    form->show();
    const bool written = form->finishReport();
    EXPECT_FALSE(written);
    EXPECT_TRUE(form->reportFailed());
    QApplication::processEvents();

    auto* hint = form->findChild<QLabel*>(QStringLiteral("exercise_hint"));
    ASSERT_NE(hint, nullptr);
    const QString whole = hint->toolTip();
    EXPECT_TRUE(whole.startsWith("Звіт не записано: Cannot open file")) << whole.toStdString();
    EXPECT_TRUE(whole.contains("fdinfo/exercise_report_")) << whole.toStdString();
    EXPECT_EQ(QString(hint->text()).remove(QChar(0x200B)), whole);
    const QRect laidOut = QFontMetrics(hint->font())
                              .boundingRect(QRect(0, 0, hint->contentsRect().width(), 10000),
                                            Qt::TextWordWrap, hint->text());
    EXPECT_LE(laidOut.width(), hint->contentsRect().width()) << "a line is cut off at the right";
    EXPECT_LE(laidOut.height(), hint->height()) << "lines are cut off at the bottom";
}

// On every screen of 1280 × 720 or more, wherever the console stands, the two windows fit
// on the screen and neither covers the other (the console moves aside when it must).
TEST(ExercisePlacement, NeitherWindowCoversTheOtherOnCommonScreens) {
    const QSize console(917, 377), window(330, 410);
    for (const QSize screen : {QSize(1280, 720), QSize(1280, 1024), QSize(1366, 768),
                               QSize(1440, 900), QSize(1920, 1080), QSize(2560, 1440)}) {
        const QRect area(QPoint(0, 0), screen - QSize(0, 40));  // a panel at the bottom
        const QPoint centre = area.center() - QPoint(console.width(), console.height()) / 2;
        for (const QPoint at : {centre, area.topLeft(),
                                area.bottomRight() - QPoint(console.width(), console.height())}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 at %3,%4")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(at.x())
                             .arg(at.y())
                             .toStdString());
            const exercise::Placement p = exercise::PlaceBeside({at, console}, window, area);
            const QRect c(p.console, console), w(p.window, window);
            EXPECT_FALSE(c.intersects(w));
            EXPECT_TRUE(area.contains(c) && area.contains(w));
        }
    }
}

TEST_F(ExerciseWindowTest, ThreeChecksClickedOnTheConsoleAndReported) {
    writeFile("bin/lesson.txt", "UUV_2_CHECK\r\nUSDK_BO_CHECK\r\nOR_WRITE 12\r\n");
    const QStringList earlier = QDir(path("bin")).entryList({"exercise_report_*"}, QDir::Files);
    writeFile("bin/exercise_trainee.txt", "Last One\r\n");
    form = exercise::StartExercises(console, exercise::LoadPlan("lesson.txt"));
    ASSERT_TRUE(form->isVisible());

    // The name first, the last one offered again; nothing is watched or written before it.
    auto* name = form->findChild<QLineEdit*>("trainee_name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "Last One");
    EXPECT_EQ(console.observer, nullptr);
    EXPECT_EQ(form->report(), nullptr);
    name->clear();
    QTest::keyClicks(name, "=SUM(A1)");  // a spreadsheet formula is no name
    QTest::mouseClick(form->findChild<QWidget*>("trainee_button"), Qt::LeftButton);
    EXPECT_FALSE(label("trainee_problem").isEmpty());
    EXPECT_EQ(console.observer, nullptr);
    name->setText(QStringLiteral("Петренко Іван"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(name->isVisible());
    EXPECT_NE(console.observer, nullptr);
    EXPECT_EQ(common::DecodeCp1251(readFile("bin/exercise_trainee.txt")), "Петренко Іван\r\n");

    EXPECT_EQ(label("exercise_title"), "ВПРАВА 1 З 3");
    EXPECT_EQ(label("exercise_task"), "Виконайте: ПЕРЕВІРКА УУВ2");
    EXPECT_EQ(label("exercise_steps"), "(ще нічого)");

    // UUV2: ЗАП ССП forgotten; with АВТОМ on a free run starts.
    clickAll({"p_tumb_on", "or_tumbler_area", "nu"});
    dial({5, 6, 10, 12, 14, 15, 16, 19});
    clickAll({"autom_caption", "start"});
    EXPECT_TRUE(
        label("exercise_verdict").startsWith("НЕВІРНО (спроба 1):\n• Не натиснуто ЗАП ССП"));
    EXPECT_TRUE(label("exercise_verdict")
                    .endsWith("Що робити: Ще йде прогін, і ПУСК не діє: зупиніть його ОСТ і "
                              "почніть з НУ."));
    EXPECT_TRUE(label("exercise_steps").endsWith("ПУСК: нічого не розпізнано"));
    QTest::mouseClick(form->findChild<QWidget*>("hint_button_caption"), Qt::LeftButton);
    EXPECT_EQ(label("exercise_hint"),
              "Підказка: Ще йде прогін, і ПУСК не діє: зупиніть його ОСТ і почніть з НУ.");
    clickAll({"stop", "nu", "zap_ssp", "start"});
    EXPECT_TRUE(label("exercise_verdict").startsWith("ВІРНО: «ПЕРЕВІРКА УУВ2» (спроба 2, "))
        << label("exercise_verdict").toStdString();
    EXPECT_EQ(label("exercise_title"), "ВПРАВА 2 З 3");
    EXPECT_TRUE(label("exercise_hint").isEmpty());

    // USDK BO: the UUV2 word lowered, the USDK word raised, ПУСК (no НУ, no ЗАП ССП needed).
    click("stop");
    dial({5, 6, 10, 12, 15, 16, 19, 0, 13});  // 14 stays up
    click("start");
    EXPECT_TRUE(label("exercise_verdict").startsWith("ВІРНО: «ПЕРЕВІРКА БО» (спроба 1, "));
    EXPECT_EQ(label("exercise_task"), "Виконайте: ЗАПИС В ОР. Комірка ОР 12");

    // OR write to cell 12: АВТОМ still on at the first ЗАП ОР.
    clickAll({"or_adress_2", "or_adress_3", "vr_tumbler_area", "zap_or"});
    EXPECT_TRUE(label("exercise_verdict").contains("АВТОМ увімкнено"));
    clickAll({"autom", "zap_or"});
    EXPECT_TRUE(label("exercise_task").startsWith("Усі вправи пройдено."));
    EXPECT_TRUE(label("exercise_steps")
                    .startsWith("1. ПЕРЕВІРКА УУВ2 — вірно, спроб: 2\n"
                                "2. ПЕРЕВІРКА БО — вірно, спроб: 1\n"
                                "3. ЗАПИС В ОР — вірно, спроб: 2\n\nЗвіт для викладача ("));
    EXPECT_TRUE(label("exercise_steps").contains("):\nexercise_report_"));
    EXPECT_FALSE(form->findChild<QWidget*>("give_up_button")->isVisible());
    EXPECT_EQ(readFile("ReadWrite/OR12.txt"), "10000000000001100000000000000000\r\n");

    form->flushReport();
    QStringList reports = QDir(path("bin")).entryList({"exercise_report_*"}, QDir::Files);
    for (const QString& old : earlier) reports.removeAll(old);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    EXPECT_TRUE(reports[0].endsWith("_Петренко_Іван.csv")) << reports[0].toStdString();
    const QString text = common::DecodeCp1251(readFile("bin/" + reports[1]));
    const QString csv = common::DecodeCp1251(readFile("bin/" + reports[0]));
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(reports[1].endsWith(".txt") && reports[0].endsWith(".csv"));
    EXPECT_EQ(text.count("Результат: вірно"), 3);
    EXPECT_TRUE(
        text.contains("«ПЕРЕВІРКА УУВ2»\r\nРежим: тренування\r\nРезультат: вірно\r\nЧас: "));
    EXPECT_TRUE(text.contains("Спроб: 2\r\nПомилки:\r\n  спроба 1:\r\n    - Не натиснуто ЗАП ССП"));
    EXPECT_TRUE(text.contains("«ПЕРЕВІРКА БО»\r\nРежим: тренування\r\nРезультат: вірно\r\nЧас: "));
    EXPECT_TRUE(text.contains("Комірка ОР: 12\r\nРежим: тренування\r\nРезультат: вірно"));
    EXPECT_TRUE(text.contains("АДРЕС ОР 1 піднято\r\n"));
    EXPECT_TRUE(text.contains("індикація — ВР\r\n"));
    EXPECT_TRUE(text.contains("Слухач: Петренко Іван\r\n"));
    EXPECT_TRUE(text.contains("  ПІДКАЗКА\r\n"));
    EXPECT_TRUE(text.contains("Підказок: 1\r\nБали: 70 з 100\r\n"));  // a wrong try, a hint
    EXPECT_TRUE(text.contains("РАЗОМ: 250 з 300 балів (83 %)\r\n"));
    EXPECT_TRUE(text.contains("Залік: СКЛАДЕНО."));
    EXPECT_FALSE(text.contains("вправи ще тривають")) << "the run's end is in the report";
    const QStringList rows = csv.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 6);  // a row per try: 2 + 1 + 2
    EXPECT_TRUE(rows[1].startsWith("Петренко Іван;1;UUV_2_CHECK;ПЕРЕВІРКА УУВ2;;1;невірно;"));
    EXPECT_TRUE(rows[2].startsWith("Петренко Іван;1;UUV_2_CHECK;ПЕРЕВІРКА УУВ2;;2;вірно;"));
    EXPECT_TRUE(rows[2].endsWith(";1;;70;60;тренування")) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith("Петренко Іван;2;USDK_BO_CHECK;ПЕРЕВІРКА БО;;1;вірно;"));
    EXPECT_TRUE(rows[5].startsWith("Петренко Іван;3;OR_WRITE;ЗАПИС В ОР;12;2;вірно;"));
}

}  // namespace
}  // namespace trainer::test
