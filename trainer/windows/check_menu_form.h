// CheckMenuForm: the eleven check-selection windows (Help_main on level 1, six windows on
// level 2, four on level 3), one class configured by name from one table of windows and one
// table of items. A hover over an item strip highlights it (and opens its sub-menu); a click
// on the strip or its caption chooses it: a sub-menu item opens its window beside the
// console, a leaf item opens its instruction file in the help window. UI thread only.
#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include "trainer/ui/widgets.h"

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

const QList<CheckMenuWindowSpec>& checkMenuWindows();
const QList<CheckMenuItemSpec>& checkMenuItems();
// The help files of all leaf items, in table order.
QStringList checkMenuHelpFiles();

class CheckMenuForm : public Form {
    Q_OBJECT
public:
    explicit CheckMenuForm(const QString& name);

    // Places the window beside Main_form, shows it and enables it. The highlight stays.
    void ShowMenu();

    const CheckMenuWindowSpec& layout() const { return *layout_; }
    int itemCount() const { return int(items_.size()); }
    // The window names this window's sub-menu items keep to one open at a time (the levels
    // below it), empty when it has no sub-menu items.
    QStringList subMenuSet() const { return subMenuSet_; }

    // item_k_fonMouseMove: highlights item k; a sub-menu item first opens its window.
    // Throws common::FileError when the highlight picture cannot be loaded (the rest of the
    // hover is then skipped).
    void hoverItem(int k);
    // item_k_fonClick / item_k_captionClick. A leaf item's help file errors propagate.
    void chooseItem(int k);

private:
    struct Item {
        const CheckMenuItemSpec* layout;
        PictureControl* strip;
        CaptionLabel* caption;
        bool isSubMenu;
    };

    void openSubMenu(const QString& target);
    void hideSubMenus(const QString& except = QString());

    const CheckMenuWindowSpec* layout_;
    QList<Item> items_;
    QStringList subMenuSet_;
    int highlighted_ = 0;
};

}  // namespace trainer
