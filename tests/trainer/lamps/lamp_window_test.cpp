// Real ticks on a timer over real picture controls and the real print window: the reset
// pattern with its parity lamps, a free run that blinks and is frozen by ОСТ, a print run that
// feeds the paper and ends with the end controls.
#include <QTest>
#include <QTimer>

#include "tests/trainer/lamps/lamp_panel.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/console/lamp_engine.h"
#include "trainer/ui/error_reporter.h"
#include "trainer/windows/print_form.h"

namespace trainer {
namespace {

// LampsTick runs on a real QTimer over a LampPanel and a real print window, so pictures load from
// disk. Errors land in the fixture's errors list.
class LampWindow : public test::TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        // Every lamp first shows the off picture, as at the console window's start-up, so checks
        // compare real loaded paths.
        panel.resetPictures();
        c.view = &panel;
        c.print = &print;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The tick runs inside TickGuard, and ticks counts firings whether or not the tick
            // threw.
            guard.run([this] { LampsTick(c); });
            ++ticks;
        });
    }
    // Runs the lamp timer for n real ticks.
    void runTicks(int n) {
        // The target counts from the running total, so successive calls add up. qWaitFor processes
        // events until n more ticks have fired and fails after 5 seconds.
        const int until = ticks + n;
        timer.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= until; }, 5000));
        timer.stop();
    }
    void powerOnShowingOr() {
        c.state.PShelfOn = 1;
        // The reset pattern fills the registers, and selector 1 shows the OR register.
        LoadResetPattern(c.state);
        c.state.PanelLit = 1;
        c.state.SelectorPosition = 1;
    }
    QString picture(int lamp) const { return panel.lamp(lamp)->picturePath(); }

    Console c;
    test::LampPanel panel;
    TPrint_form print;
    TickGuard guard;
    QTimer timer;
    int ticks = 0;
};

TEST_F(LampWindow, ResetPatternAndParityShowOnRealLamps) {
    powerOnShowingOr();
    runTicks(3);
    for (int i = 0; i < 32; ++i) {
        const QString expected =
            c.state.OrRegister[i] == "1" ? "lamp_A_sharp_light.bmp" : "lamp_A.bmp";
        EXPECT_EQ(picture(i), kPhotoDir + expected) << i;
    }
    // Rows 1, 2 and 4 light three lamps each, row 3 four.
    EXPECT_EQ(picture(32), kPhotoDir + "lamp_A.bmp");
    EXPECT_EQ(picture(33), kPhotoDir + "lamp_A.bmp");
    // Only the third row's lit count is even, so only its parity lamp shows green.
    EXPECT_EQ(picture(34), kPhotoDir + "lamp_A_sharp_light_green.bmp");
    EXPECT_EQ(picture(35), kPhotoDir + "lamp_A.bmp");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(LampWindow, FreeRunBlinksAndStopFreezesIt) {
    powerOnShowingOr();
    c.state.RunLength = 1000;
    c.state.RunTick = 0;
    runTicks(12);
    EXPECT_EQ(c.state.RunTick, 12);
    FreezeRun(c.state);  // ОСТ
    const auto frozen = c.state.OrRegister;
    runTicks(2);
    EXPECT_EQ(c.state.RunLength, -1);
    for (int i = 0; i < 32; ++i) {
        // Once frozen, each OR code shows as a fixed level of three times its value: "1" gives
        // "3", "2" gives "6" and "3" gives "9". The run itself has ended.
        EXPECT_EQ(c.state.LampLevels[i], std::to_string(3 * LineValue(frozen[i]))) << i;
        if (frozen[i] == "1") {
            EXPECT_EQ(picture(i), kPhotoDir + "lamp_A_sharp_light.bmp");
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(LampWindow, PrintRunFeedsPaperAndEndsWithEndControls) {
    writeFile("Print/64.txt", "\r\n    ABC \r\n");
    print.StartPrint(true);
    auto* memo = print.findChild<QWidget*>("Print_memo");
    ASSERT_EQ(memo->y(), 714);
    powerOnShowingOr();
    c.state.RunLength = 7;
    c.state.RunTick = 0;
    runTicks(10);
    // Each run tick raises the paper 6 pixels, so 7 ticks move the memo from 714 to 672. The 3
    // idle ticks after the run move nothing.
    EXPECT_EQ(memo->y(), 714 - 6 * 7);
    EXPECT_TRUE(print.findChild<QWidget*>("End_Printing")->isVisible());
    EXPECT_TRUE(print.findChild<QWidget*>("printUP")->isVisible());
    EXPECT_TRUE(print.findChild<QWidget*>("printDOWN")->isVisible());
    EXPECT_EQ(c.state.PanelLit, 0);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(LampWindow, MissingLampPictureIsReportedOnce) {
    // Without the green parity picture, a lit parity lamp's load fails. Over five ticks exactly
    // one message must appear.
    QFile::remove(path("Img/Photo/lamp_A_sharp_light_green.bmp"));
    powerOnShowingOr();
    runTicks(5);
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains("lamp_A_sharp_light_green.bmp"));
}

}  // namespace
}  // namespace trainer
