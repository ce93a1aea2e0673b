// The check menus as data: the eleven check-selection windows (Help_main on level 1, six on
// level 2, four on level 3) with their places and sizes, and every item with its caption and
// what it opens: a window (a sub-menu item) or an instruction file (a leaf). The menu windows
// are built from these tables; the exercises take their checks from the leaves. Any thread.
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace trainer {

// One row of the window table.
struct CheckMenuWindowSpec {
    const char* name;
    int level;
    const char* openedBy;  // the window whose item opens it (the console for Help_main)
    QPoint offset;         // from Main_form's top-left corner, in screen pixels
    QSize clientSize;
    const char* backgroundControl;
    QSize backgroundSize;  // the control; the picture keeps its own size, clipped to it
    QSize stripSize;
    QList<int> stripTops;
    int shortStripItem = 0;  // the one item whose strip is a pixel lower (0: none)
};

// One row of the item table. `target` is a window name (sub-menu item) or a help file.
struct CheckMenuItemSpec {
    const char* window;
    int k;
    const char* caption;
    const char* target;
    const char* highlight;
    int captionTop = -1;  // -1: the usual 24·(k−1) + 6
};

const QList<CheckMenuWindowSpec>& CheckMenuWindows();
const QList<CheckMenuItemSpec>& CheckMenuItems();
// Whether an item's target names a window (a sub-menu item) rather than a help file.
bool IsCheckMenuWindow(const char* target);
// The help files of all leaf items, in table order.
QStringList CheckMenuHelpFiles();

}  // namespace trainer
