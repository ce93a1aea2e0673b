// Shared set-up of the menu and help window tests: a staged tree with all fifteen windows
// created, and mouse events sent straight to a widget (the offscreen platform has no real
// pointer, and hidden windows must still take the events a handler expects).
#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "tests/trainer/trainer_fixture.h"
#include "trainer/start_up.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/windows/main_form.h"
#include "trainer/windows/check_menu_form.h"
#include "trainer/windows/help_windows.h"

namespace trainer::test {

// Builds one event at the given local point, with its global position taken from mapToGlobal. Only
// a press reports the button as held, so move and release events carry no held buttons.
// QApplication::sendEvent delivers the event synchronously, so the handler has run by the time
// this returns.
inline void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint local) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A move with no button at the widget's centre, enough to trigger hover handling even when the
// window is hidden.
inline void hover(QWidget* widget) {
    sendMouse(widget, QEvent::MouseMove, Qt::NoButton, widget->rect().center());
}

// Press and release land on the same centre point, in that order; the release reports no buttons
// held because sendMouse only marks them on a press.
inline void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint centre = widget->rect().center();
    sendMouse(widget, QEvent::MouseButtonPress, button, centre);
    sendMouse(widget, QEvent::MouseButtonRelease, button, centre);
}

class MenuWindows : public TrainerTree {
protected:
    // Returns early when the base set-up failed fatally, so the windows are never created outside
    // the copied tree.
    void SetUp() override {
        TrainerTree::SetUp();
        if (HasFatalFailure()) return;
        CreateWindows(console);
        Windows().Main_form->move(100, 50);
    }
    // The windows are destroyed first, while the current folder is still the tree's bin folder;
    // the base then restores the previous folder.
    void TearDown() override {
        DestroyWindows();
        TrainerTree::TearDown();
    }

    static CheckMenuForm* menu(const char* name) {
        return Windows().checkMenu(QString::fromLatin1(name));
    }
    // Finds the child named item_<k>_fon in the named menu window; for k = 2 that is "item_2_fon".
    // Like findChild, it gives null when there is no such item.
    static PictureControl* strip(const char* window, int k) {
        return menu(window)->findChild<PictureControl*>(QStringLiteral("item_%1_fon").arg(k));
    }
    static CaptionLabel* caption(const char* window, int k) {
        return menu(window)->findChild<CaptionLabel*>(QStringLiteral("item_%1_caption").arg(k));
    }
    static THELP_Message_form* help() { return Windows().HELP_Message_form; }
    // Lists the object names of the check menus now shown, in the order checkMenus returns them;
    // it is empty when none is visible.
    static QStringList visibleMenus() {
        QStringList names;
        for (CheckMenuForm* m : Windows().checkMenus()) {
            if (m->isVisible()) names << m->objectName();
        }
        return names;
    }
    // Reads the lines of the help message window's text area named Memo1.
    static QStringList helpText() {
        return help()->findChild<TextArea*>(QStringLiteral("Memo1"))->lines();
    }

    Console console;
};

}  // namespace trainer::test
