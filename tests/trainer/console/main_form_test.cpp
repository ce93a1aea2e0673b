// The console window clicked as a user would: real widgets on the offscreen platform, found
// by their control names.
#include "trainer/windows/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "trainer/start_up.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/panel/console_panel.h"
#include "trainer/trainer_fixture.h"
#include "trainer/windows/check_menu_form.h"

namespace trainer {
namespace {

// Builds the real windows over TrainerTree's file tree, bound to the fixture's `console`, so
// clicks change console.state and picture errors land in `errors`.
class MainFormTest : public test::TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        CreateWindows(console);
        form = Windows().Main_form;
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        // The windows are destroyed before the base TearDown, the reverse of the order used in
        // SetUp.
        DestroyWindows();
        TrainerTree::TearDown();
    }

    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // missing name is recorded and the null is returned.
    QWidget* widget(const char* name) const {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Returns the full relative path ("../Img/Photo/…"), unlike RecordingConsoleView::shown, which
    // keeps only the file name.
    QString shown(const char* name) const { return form->picture(name)->picturePath(); }

    // Sends one mouse event with an exact screen position to a widget.
    static void send(QWidget* w, QEvent::Type type, QPoint screen) {
        // The local position is derived from the screen position, so both coordinates the widget
        // sees agree exactly.
        const QPointF local = w->mapFromGlobal(QPointF(screen));
        // A release holds no buttons, while a press, double click or move holds the left one; a
        // move reports no button of its own.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, local, QPointF(screen),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    Console console;
    TMain_form* form = nullptr;
};

TEST_F(MainFormTest, CaptionClickActsAsItsControl) {
    QTest::mouseClick(widget("b17_caption"), Qt::LeftButton);
    EXPECT_EQ(console.state.SwitchRegister[17], "1");
    EXPECT_EQ(shown("b17"), QStringLiteral("../Img/Photo/or_adress_base_pressed_off.bmp"));

    // b17 was set by the click above, so the ССП copy makes VrRegister[17] "1".
    QWidget* ssp = widget("zap_ssp_caption_2");  // "ССП" under "ЗАП"
    QTest::mousePress(ssp, Qt::LeftButton);
    EXPECT_EQ(console.state.ZapSspPressed, 1);
    EXPECT_EQ(console.state.VrRegister[17], "1");
    EXPECT_EQ(shown("zap_ssp"), QStringLiteral("../Img/Photo/autom_base_pressed_off.bmp"));
    QTest::mouseRelease(ssp, Qt::LeftButton);
    EXPECT_EQ(shown("zap_ssp"), QStringLiteral("../Img/Photo/autom_base.bmp"));
    // The test fixture collects reported errors in `errors`; an empty list shows no picture failed
    // along the way.
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
}

// Each caption is centred on its control to within 1 px; the dark faces (b16 and АВТОМ) take white
// text and the others black.
TEST_F(MainFormTest, CaptionsSitOnTheirControlsInTheirFaceColour) {
    for (const char* name : {"b17_caption", "b16_caption", "autom_caption", "start_caption",
                             "chis_zap_caption_1", "chis_zap_caption_2", "or_adress_1_caption"}) {
        auto* label = qobject_cast<CaptionLabel*>(widget(name));
        ASSERT_NE(label, nullptr) << name;
        // Cutting at "_caption" gives the control's name, so "chis_zap_caption_1" and
        // "chis_zap_caption_2" both map to chis_zap.
        const QString control = QString::fromLatin1(name).section(QStringLiteral("_caption"), 0, 0);
        const QRect on = form->picture(control)->geometry();
        EXPECT_TRUE(on.contains(label->geometry().center())) << name;
        EXPECT_LE(std::abs(label->geometry().center().x() - on.center().x()), 1) << name;
        const bool dark = QString::fromLatin1(name).startsWith("b16") ||
                          QString::fromLatin1(name).startsWith("autom");
        EXPECT_EQ(label->fontColour(), dark ? QColor(Qt::white) : QColor(Qt::black)) << name;
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor) << name;
    }
    EXPECT_EQ(widget("b17_caption")->y(), form->picture("b17")->y());
    EXPECT_EQ(static_cast<QLabel*>(widget("chis_zap_caption_2"))->text(), QStringLiteral("ЗАП"));
    EXPECT_EQ(widget("p_tumb_on")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NE(widget("lamp0")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(MainFormTest, ControlsStandWhereTheConsoleHasThem) {
    EXPECT_EQ(widget("b0")->geometry(), QRect(560, 40, 33, 33));
    EXPECT_EQ(widget("b31")->geometry(), QRect(784, 160, 33, 33));
    EXPECT_EQ(widget("lamp0")->geometry(), QRect(79, 38, 18, 19));
    EXPECT_EQ(widget("lamp35")->geometry(), QRect(243, 160, 17, 17));
    EXPECT_EQ(widget("Image6")->geometry(), QRect(664, 16, 217, 81));
    EXPECT_EQ(widget("p_tumb_off")->geometry(), QRect(844, 66, 15, 14));
    EXPECT_EQ(widget("Image8")->geometry(), QRect(886, 4, 33, 33));
    // The see-through strip: only "?" and "X" and the console below it are shown.
    EXPECT_FALSE(form->mask().contains(QPoint(400, 10)));
    EXPECT_TRUE(form->mask().contains(QPoint(10, 10)));
    EXPECT_TRUE(form->mask().contains(QPoint(400, 200)));
    EXPECT_TRUE(form->mask().contains(QPoint(3, 200)));  // the sky-blue margin
}

TEST_F(MainFormTest, PowerShelfAndSelectorByClicks) {
    QTest::mouseClick(widget("p_tumb_on"), Qt::LeftButton);
    EXPECT_EQ(console.state.PShelfOn, 1);
    EXPECT_TRUE(widget("imp_tumb")->isVisible());
    EXPECT_EQ(shown("Image6"), QStringLiteral("../Img/Photo/Shelf_p_small_on.bmp"));
    // The rr area moves the selector to position 3 and shows tumbler_rr.bmp.
    QTest::mouseClick(widget("rr_tumbler_area"), Qt::LeftButton);
    EXPECT_EQ(console.state.SelectorPosition, 3);
    EXPECT_EQ(shown("tumbler"), QStringLiteral("../Img/Photo/tumbler_rr.bmp"));
    QTest::mouseClick(widget("otkl"), Qt::LeftButton);
    EXPECT_EQ(console.state.PouOn, 0);
    QTest::mouseClick(widget("p_tumb_off"), Qt::LeftButton);
    EXPECT_EQ(console.state.PShelfOn, 0);
    EXPECT_FALSE(widget("imp_tumb")->isVisible());
    EXPECT_EQ(console.state.RedrawAllLamps, 1);
}

// Qt delivers the second press of a double click as MouseButtonDblClick; the switch must toggle on
// it too, so two toggles end at "0".
TEST_F(MainFormTest, DoubleClickOnASwitchTogglesItTwice) {
    QWidget* b3 = widget("b3");
    const QPoint at = b3->mapToGlobal(QPoint(5, 5));
    send(b3, QEvent::MouseButtonPress, at);
    send(b3, QEvent::MouseButtonRelease, at);
    send(b3, QEvent::MouseButtonDblClick, at);
    send(b3, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(console.state.SwitchRegister[3], "0");
    EXPECT_EQ(shown("b3"), QStringLiteral("../Img/Photo/or_adress_base.bmp"));
}

// The window moves by the total offset from the press point (25, −7), not by the sum of the steps;
// the release ends the drag, and a later move without a button is ignored.
TEST_F(MainFormTest, DragOnTheTextureMovesTheWindowByTheTotalMovement) {
    const QPoint start = form->pos();
    QWidget* texture = widget("Image1");
    const QPoint down = texture->mapToGlobal(QPoint(300, 100));
    send(texture, QEvent::MouseButtonPress, down);
    send(texture, QEvent::MouseMove, down + QPoint(10, 5));
    send(texture, QEvent::MouseMove, down + QPoint(25, -7));
    send(texture, QEvent::MouseButtonRelease, down + QPoint(25, -7));
    EXPECT_EQ(form->pos(), start + QPoint(25, -7));
    EXPECT_FALSE(form->dragAnchor().active());
    send(texture, QEvent::MouseMove, down + QPoint(90, 90));  // no button: nothing moves
    EXPECT_EQ(form->pos(), start + QPoint(25, -7));
}

// A press on a shelf closes the open check menus without starting a drag.
TEST_F(MainFormTest, ConsoleClicksCloseTheCheckMenus) {
    Windows().Help_main->show();
    Windows().UAS_CHECK->show();
    QWidget* shelf = widget("Image4");
    send(shelf, QEvent::MouseButtonPress, shelf->mapToGlobal(QPoint(5, 5)));
    EXPECT_FALSE(Windows().Help_main->isVisible());
    EXPECT_FALSE(Windows().UAS_CHECK->isVisible());
    EXPECT_FALSE(form->dragAnchor().active());  // shelves do not drag
    send(shelf, QEvent::MouseButtonRelease, shelf->mapToGlobal(QPoint(5, 5)));

    // A lamp takes the press itself: no drag, the menus stay open.
    Windows().usdk_check_form->show();
    QTest::mousePress(widget("lamp5"), Qt::LeftButton);
    EXPECT_TRUE(Windows().usdk_check_form->isVisible());
    EXPECT_FALSE(form->dragAnchor().active());
    QTest::mouseRelease(widget("lamp5"), Qt::LeftButton);

    // A legend lets the press through to the texture below it.
    QTest::mouseClick(widget("Image1"), Qt::LeftButton, {}, widget("ostanov")->geometry().center());
    EXPECT_FALSE(Windows().usdk_check_form->isVisible());

    // Image7 opens Help_main, and a click on the bare window background closes it again.
    QTest::mouseClick(widget("Image7"), Qt::LeftButton);
    EXPECT_TRUE(Windows().Help_main->isVisible());
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(3, 200));  // the window background
    EXPECT_FALSE(Windows().Help_main->isVisible());
}

// With the pressed picture deleted, the switch state still changes, the old picture stays on
// screen, and one error naming the file is reported.
TEST_F(MainFormTest, MissingPictureLeavesTheStateChangedAndIsReported) {
    ASSERT_TRUE(QFile::remove(path("Img/Photo/or_adress_base_pressed_off.bmp")));
    QTest::mouseClick(widget("b17"), Qt::LeftButton);
    EXPECT_EQ(console.state.SwitchRegister[17], "1");
    EXPECT_EQ(shown("b17"), QStringLiteral("../Img/Photo/or_adress_base.bmp"));
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains("or_adress_base_pressed_off.bmp"));

    QTest::mouseClick(widget("p_tumb_on"), Qt::LeftButton);
    console.state.NuPressed = 1;
    QTest::mousePress(widget("start"), Qt::LeftButton);  // pressed picture exists, lit
    EXPECT_EQ(console.state.NuPressed, 0);
    // Clearing PanelLit makes the caption press ask for the deleted "_pressed_off" picture, so it
    // stops before NuPressed is cleared and adds a second error.
    console.state.PanelLit = 0;
    console.state.NuPressed = 1;
    QTest::mousePress(widget("start_caption"), Qt::LeftButton);
    EXPECT_EQ(console.state.NuPressed, 1);  // stopped at the missing picture
    EXPECT_EQ(errors.messages.size(), 2);
}

TEST_F(MainFormTest, CrossEndsTheProgram) {
    // The click is queued until exec() starts the event loop. The 5 s exit with 99 ends the loop
    // if the cross does not, so a failure shows as a wrong code instead of a hang.
    QTimer::singleShot(0, [this] { QTest::mouseClick(widget("Image8"), Qt::LeftButton); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

// The lamp timer runs from the start at 100 ms and follows SetFastBlink (50 ms) and
// SetNormalBlink.
TEST_F(MainFormTest, LampTimerIntervalFollowsTheBlinkMode) {
    EXPECT_TRUE(form->lampsTimer().isActive());
    EXPECT_EQ(form->lampsTimer().interval(), 100);
    SetFastBlink(console);
    EXPECT_EQ(form->lampsTimer().interval(), 50);
    SetNormalBlink(console);
    EXPECT_EQ(form->lampsTimer().interval(), 100);
}

}  // namespace
}  // namespace trainer
