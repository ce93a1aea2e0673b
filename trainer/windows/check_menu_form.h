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

// The most items a check-selection window has (Help_main's eight).
constexpr int kMaxCheckMenuItems = 8;

class CheckMenuForm : public Form {
    Q_OBJECT
public:
    // The window of the window table's row `name`; the per-window classes below name it.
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

    // The item controls' event handlers, one set per item number: the strip's mouse move is
    // the hover, a click on the strip or on its caption is the choice. A window connects
    // those of the items its table row gives it.
#define TRAINER_CHECK_MENU_ITEM_HANDLERS(k)                     \
    void item_##k##_fonMouseMove(QPoint) { hoverItem(k); }     \
    void item_##k##_fonClick() { chooseItem(k); }              \
    void item_##k##_captionClick() { chooseItem(k); }
    TRAINER_CHECK_MENU_ITEM_HANDLERS(1)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(2)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(3)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(4)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(5)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(6)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(7)
    TRAINER_CHECK_MENU_ITEM_HANDLERS(8)
#undef TRAINER_CHECK_MENU_ITEM_HANDLERS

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

// The eleven windows, each the one menu class configured by its row of the window table.
class THelp_main : public CheckMenuForm {
    Q_OBJECT
public:
    THelp_main() : CheckMenuForm(QStringLiteral("Help_main")) {}
};
class TUAS_CHECK : public CheckMenuForm {
    Q_OBJECT
public:
    TUAS_CHECK() : CheckMenuForm(QStringLiteral("UAS_CHECK")) {}
};
class TAZPU_CHECK_FORM : public CheckMenuForm {
    Q_OBJECT
public:
    TAZPU_CHECK_FORM() : CheckMenuForm(QStringLiteral("AZPU_CHECK_FORM")) {}
};
class TUSDK_form : public CheckMenuForm {
    Q_OBJECT
public:
    TUSDK_form() : CheckMenuForm(QStringLiteral("USDK_form")) {}
};
class TMemory_write_form : public CheckMenuForm {
    Q_OBJECT
public:
    TMemory_write_form() : CheckMenuForm(QStringLiteral("Memory_write_form")) {}
};
class Tmemory_read_form : public CheckMenuForm {
    Q_OBJECT
public:
    Tmemory_read_form() : CheckMenuForm(QStringLiteral("memory_read_form")) {}
};
class Tby_test_check_form : public CheckMenuForm {
    Q_OBJECT
public:
    Tby_test_check_form() : CheckMenuForm(QStringLiteral("by_test_check_form")) {}
};
class TCHECK_RM_FORM : public CheckMenuForm {
    Q_OBJECT
public:
    TCHECK_RM_FORM() : CheckMenuForm(QStringLiteral("CHECK_RM_FORM")) {}
};
class TUOI_CHECK_form : public CheckMenuForm {
    Q_OBJECT
public:
    TUOI_CHECK_form() : CheckMenuForm(QStringLiteral("UOI_CHECK_form")) {}
};
class Tuuv_check_form : public CheckMenuForm {
    Q_OBJECT
public:
    Tuuv_check_form() : CheckMenuForm(QStringLiteral("uuv_check_form")) {}
};
class Tusdk_check_form : public CheckMenuForm {
    Q_OBJECT
public:
    Tusdk_check_form() : CheckMenuForm(QStringLiteral("usdk_check_form")) {}
};

// A new window of the class of the window named `name` (one of the eleven); throws
// std::invalid_argument for any other name.
CheckMenuForm* NewCheckMenu(const QString& name);

}  // namespace trainer
