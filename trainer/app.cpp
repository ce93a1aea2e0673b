/*
 * Keeps the trainer's windows in one function-local static record. CreateWindows fills it in a
 * fixed order and shows the console window centred on the screen, and DestroyWindows deletes the
 * windows and nulls every pointer again. The eleven check-selection windows are reached as one
 * array through checkMenus, which lookup by name and destruction both use. The print window is
 * also handed to the console.
 */
#include "trainer/app.h"

#include <QGuiApplication>
#include <QScreen>

#include "trainer/console/main_form.h"
#include "trainer/windows/check_menu_form.h"
#include "trainer/windows/help_windows.h"
#include "trainer/windows/print_form.h"

namespace trainer {

TrainerWindows& Windows() {
    static TrainerWindows windows;
    return windows;
}

std::array<CheckMenuForm*, 11> TrainerWindows::checkMenus() const {
    return {Help_main,          UAS_CHECK,      AZPU_CHECK_FORM, USDK_form,
            Memory_write_form,  memory_read_form, by_test_check_form, CHECK_RM_FORM,
            UOI_CHECK_form,     uuv_check_form, usdk_check_form};
}

CheckMenuForm* TrainerWindows::checkMenu(const QString& name) const {
    // Matches by objectName and skips null entries, so before CreateWindows every name gives
    // nullptr.
    for (CheckMenuForm* menu : checkMenus()) {
        if (menu && menu->objectName() == name) return menu;
    }
    return nullptr;
}

void CreateWindows(Console& console) {
    TrainerWindows& w = Windows();
    w.Main_form = new TMain_form(console);
    w.MesForm = new TMesForm();
    w.Help_main = new THelp_main();
    w.UAS_CHECK = new TUAS_CHECK();
    w.AZPU_CHECK_FORM = new TAZPU_CHECK_FORM();
    w.USDK_form = new TUSDK_form();
    w.Memory_write_form = new TMemory_write_form();
    w.memory_read_form = new Tmemory_read_form();
    w.by_test_check_form = new Tby_test_check_form();
    w.CHECK_RM_FORM = new TCHECK_RM_FORM();
    w.UOI_CHECK_form = new TUOI_CHECK_form();
    w.uuv_check_form = new Tuuv_check_form();
    w.usdk_check_form = new Tusdk_check_form();
    w.HELP_Message_form = new THELP_Message_form();
    w.Print_form = new TPrint_form();
    // The console reaches the print window through this pointer.
    console.print = w.Print_form;

    TMain_form* main = w.Main_form;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the main window in the screen's available geometry. This step is skipped when
        // there is no primary screen.
        main->move(area.center() - QPoint(main->width() / 2, main->height() / 2));
    }
    main->show();
}

void DestroyWindows() {
    TrainerWindows& w = Windows();
    delete w.Print_form;
    delete w.HELP_Message_form;
    for (CheckMenuForm* menu : w.checkMenus()) delete menu;
    delete w.MesForm;
    delete w.Main_form;
    // Resets every pointer to null, so Windows() reads as before creation and CreateWindows can
    // run again.
    w = TrainerWindows{};
}

}  // namespace trainer
