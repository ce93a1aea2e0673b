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
    for (CheckMenuForm* menu : checkMenus()) {
        if (menu && menu->objectName() == name) return menu;
    }
    return nullptr;
}

void CreateWindows(Console& console) {
    TrainerWindows& w = Windows();
    w.Main_form = new TMain_form(console);
    w.MesForm = new TMesForm();
    const std::pair<CheckMenuForm**, const char*> menus[] = {
        {&w.Help_main, "Help_main"},
        {&w.UAS_CHECK, "UAS_CHECK"},
        {&w.AZPU_CHECK_FORM, "AZPU_CHECK_FORM"},
        {&w.USDK_form, "USDK_form"},
        {&w.Memory_write_form, "Memory_write_form"},
        {&w.memory_read_form, "memory_read_form"},
        {&w.by_test_check_form, "by_test_check_form"},
        {&w.CHECK_RM_FORM, "CHECK_RM_FORM"},
        {&w.UOI_CHECK_form, "UOI_CHECK_form"},
        {&w.uuv_check_form, "uuv_check_form"},
        {&w.usdk_check_form, "usdk_check_form"},
    };
    for (const auto& [slot, name] : menus) *slot = new CheckMenuForm(QString::fromLatin1(name));
    w.HELP_Message_form = new THELP_Message_form();
    w.Print_form = new TPrint_form();
    console.print = w.Print_form;

    TMain_form* main = w.Main_form;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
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
    w = TrainerWindows{};
}

}  // namespace trainer
