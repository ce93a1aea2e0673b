// Start-up of the trainer: the fifteen windows, the console at rest, the print pattern.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "trainer/start_up.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/panel/console_panel.h"
#include "trainer/windows/main_form.h"
#include "trainer/trainer_fixture.h"
#include "trainer/windows/check_menu_form.h"
#include "trainer/windows/help_windows.h"
#include "trainer/windows/print_form.h"

namespace trainer {
namespace {

// TearDown destroys what CreateWindows made before the base restores the current folder. shown()
// gives the file path behind a named picture control on the main form.
class StartUp : public test::TrainerTree {
protected:
    void TearDown() override {
        DestroyWindows();
        TrainerTree::TearDown();
    }
    QString shown(const std::string& name) const {
        return Windows().Main_form->picture(QString::fromStdString(name))->picturePath();
    }
    Console console;
};

// CreateWindows must create all fifteen windows with their expected object names. Only Main_form,
// index 0 in the list, is visible, and no error is recorded.
TEST_F(StartUp, FifteenWindowsWithOnlyTheConsoleShown) {
    CreateWindows(console);
    const TrainerWindows& w = Windows();
    const QList<QWidget*> windows = {w.Main_form,         w.MesForm,           w.Help_main,
                                     w.UAS_CHECK,         w.AZPU_CHECK_FORM,   w.USDK_form,
                                     w.Memory_write_form, w.memory_read_form,  w.by_test_check_form,
                                     w.CHECK_RM_FORM,     w.UOI_CHECK_form,    w.uuv_check_form,
                                     w.usdk_check_form,   w.HELP_Message_form, w.Print_form};
    const QStringList names = {"Main_form",         "MesForm",           "Help_main",
                               "UAS_CHECK",         "AZPU_CHECK_FORM",   "USDK_form",
                               "Memory_write_form", "memory_read_form",  "by_test_check_form",
                               "CHECK_RM_FORM",     "UOI_CHECK_form",    "uuv_check_form",
                               "usdk_check_form",   "HELP_Message_form", "Print_form"};
    for (int i = 0; i < windows.size(); ++i) {
        ASSERT_NE(windows[i], nullptr) << qPrintable(names[i]);
        EXPECT_EQ(windows[i]->objectName(), names[i]);
        EXPECT_EQ(windows[i]->isVisible(), i == 0) << qPrintable(names[i]);
    }
    TMain_form* form = w.Main_form;
    EXPECT_EQ(form->size(), QSize(917, 377));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Main module"));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The main form's centre must lie within 2 px (Manhattan distance) of the centre of the
    // primary screen's available area, which allows for rounding.
    EXPECT_LE((form->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_EQ(console.view, form);
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
}

TEST_F(StartUp, ConsoleAtRest) {
    // ReadFrom.txt is reduced to the single line "ABC", so the Print/64.txt that start-up writes
    // from it can be checked exactly at the end of the test.
    writeFile("Print/ReadFrom.txt", "ABC\r\n");
    CreateWindows(console);
    // Every lamp, bit switch and key shows its base picture.
    for (int i = 0; i < kLamps; ++i) EXPECT_EQ(shown(LampName(i)), "../Img/Photo/lamp_A.bmp");
    for (int bit = 0; bit < kBitSwitches; ++bit) {
        EXPECT_EQ(shown(BitSwitchName(bit)), PhotoPath(BitSwitchFamily(bit).base));
    }
    EXPECT_EQ(shown("autom"), "../Img/Photo/autom_base.bmp");
    EXPECT_EQ(shown("start"), "../Img/Photo/or_adress_base.bmp");
    EXPECT_EQ(shown("or_adress_4"), "../Img/Photo/or_adress_base.bmp");
    EXPECT_EQ(shown("nu"), "../Img/Photo/nu_base.bmp");
    EXPECT_TRUE(shown("Image5").isEmpty());  // stored with the window, not read from a file
    EXPECT_FALSE(Windows().Main_form->picture("Image5")->pixmap().isNull());
    for (const ShelfSpec& shelf : kShelves) {
        EXPECT_FALSE(Windows().Main_form->picture(shelf.indicator)->isVisible());
    }
    EXPECT_EQ(console.state.PouOn, 1);
    EXPECT_EQ(console.state.PShelfOn, 0);
    EXPECT_EQ(console.state.RunLength, -1);
    EXPECT_EQ(console.state.RunTick, -1);
    EXPECT_FALSE(Windows().Main_form->dragAnchor().active());
    EXPECT_EQ(CursorInSlot(1).shape(), Qt::ArrowCursor);
    // The three cursor slots hold an arrow, a bitmap cursor and a wait cursor, in that order.
    EXPECT_EQ(CursorInSlot(2).shape(), Qt::BitmapCursor);
    EXPECT_EQ(CursorInSlot(3).shape(), Qt::WaitCursor);
    // The single input line comes out after three empty lines, twice: once as "    ABC " with four
    // spaces before and one after, and once as "     ABC" with five spaces before.
    EXPECT_TRUE(readFile("Print/64.txt").startsWith("\r\n\r\n\r\n    ABC \r\n     ABC\r\n"));
}

// With the pattern, the page and the lamp picture removed, start-up records exactly two errors:
// first the lamp picture, then "File not found". The main form still opens and no 64.txt is
// written.
TEST_F(StartUp, MissingFilesAreReportedAndTheConsoleStillOpens) {
    QFile::remove(path("Print/ReadFrom.txt"));
    QFile::remove(path("Print/64.txt"));
    QFile::remove(path("Img/Photo/lamp_A.bmp"));
    // Cleared beforehand, so finding 1 afterwards shows that start-up itself set it.
    console.state.PouOn = 0;
    CreateWindows(console);
    ASSERT_EQ(errors.messages.size(), 2);
    EXPECT_TRUE(errors.messages[0].contains("lamp_A.bmp"));
    EXPECT_EQ(errors.messages[1], QStringLiteral("File not found"));
    EXPECT_TRUE(Windows().Main_form->isVisible());
    EXPECT_EQ(console.state.PouOn, 1);  // the state was reset before the pictures
    // Pictures other than the missing lamp still load.
    EXPECT_EQ(shown("nu"), "../Img/Photo/nu_base.bmp");
    EXPECT_FALSE(QFile::exists(path("Print/64.txt")));
}

}  // namespace
}  // namespace trainer
