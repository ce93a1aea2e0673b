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

#include "trainer/checks/check_menus.h"
#include "trainer/ui/widgets.h"

namespace trainer {

class CheckMenuForm : public Form {
    Q_OBJECT
public:
    explicit CheckMenuForm(const QString& name);

    // Places the window beside Main_form, shows it and enables it. The highlight stays.
    void ShowMenu();

    const CheckMenuWindowSpec& layout() const { return *layout_; }
    int itemCount() const { return int(items_.size()); }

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
    // The windows below this one that its sub-menu items keep to one open at a time.
    QStringList subMenuSet_;
    int highlighted_ = 0;
};

}  // namespace trainer
