/*
 * Creates the trainer's windows once, in a fixed order, and stores them in the shared Windows()
 * table. The console keeps a pointer to the print form. DestroyWindows deletes the windows in
 * reverse order and empties the table.
 */
#include "trainer/start_up.h"

#include <QGuiApplication>
#include <QScreen>

#include "trainer/windows/check_menu_form.h"
#include "trainer/windows/help_windows.h"
#include "trainer/windows/main_form.h"
#include "trainer/windows/print_form.h"
#include "trainer/windows/trainer_windows.h"

namespace trainer {

void CreateWindows(Console& console) {
    TrainerWindows& w = Windows();
    w.Main_form = new TMain_form(console);
    w.MesForm = new TMesForm();
    for (const CheckMenuSlot& menu : kCheckMenuSlots) {
        // Each check menu is stored through the member pointer named in kCheckMenuSlots.
        w.*menu.slot = NewCheckMenu(QString::fromLatin1(menu.name));
    }
    w.HELP_Message_form = new THELP_Message_form();
    w.Print_form = new TPrint_form();
    console.print = w.Print_form;

    TMain_form* main = w.Main_form;
    // Centring is skipped when there is no primary screen; the window still shows.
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
    // Resetting the table drops the deleted pointers so that CreateWindows can run again.
    w = TrainerWindows{};
}

}  // namespace trainer
