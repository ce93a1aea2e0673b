/*
 * Builds each check-selection window from its row in CheckMenuWindows() and its rows in
 * CheckMenuItems(). NewCheckMenu picks the subclass by name. The shared constructor lays out the
 * background, one strip and one caption per item, and connects them to the per-item member
 * handlers listed in kItemHandlers. Those handlers all lead to hoverItem and chooseItem, which
 * share items_, subMenuSet_ and highlighted_. Other menu windows are fetched by name from
 * Windows() and placed beside Main_form by ShowMenu.
 */
#include "trainer/windows/check_menu_form.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <stdexcept>

#include "trainer/windows/trainer_windows.h"
#include "trainer/ui/window_lookup.h"
#include "trainer/data/artwork/artwork.h"
#include "trainer/windows/help_windows.h"
#include "trainer/windows/window_fonts.h"

namespace trainer {

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionCellHeight = 14;

}  // namespace

namespace {

// Linear scan of the window table; the first row whose name matches wins, and nullptr means no
// row.
const CheckMenuWindowSpec* findWindowSpec(const QString& name) {
    for (const CheckMenuWindowSpec& layout : CheckMenuWindows()) {
        if (name == QLatin1String(layout.name)) return &layout;
    }
    return nullptr;
}

// Called in the constructor's base initializer, so an unknown name throws before the Form is
// built.
const CheckMenuWindowSpec& windowSpec(const QString& name) {
    const CheckMenuWindowSpec* layout = findWindowSpec(name);
    if (!layout) throw std::invalid_argument("no check-selection window named " + name.toStdString());
    return *layout;
}

// Caption colours: white marks the hovered item, black all the others.
const QColor kHighlightedCaption(255, 255, 255);
const QColor kPlainCaption(0, 0, 0);

}  // namespace

namespace {

// The handlers of item k's strip and caption, at index k - 1.
struct ItemHandlers {
    void (CheckMenuForm::*fonMouseMove)(QPoint);
    void (CheckMenuForm::*fonClick)();
    void (CheckMenuForm::*captionClick)();
};

// Token pasting builds item k's three member pointers, so entry k - 1 of kItemHandlers belongs to
// item k.
#define TRAINER_ITEM_HANDLERS(k)                                                   \
    {&CheckMenuForm::item_##k##_fonMouseMove, &CheckMenuForm::item_##k##_fonClick, \
     &CheckMenuForm::item_##k##_captionClick}
constexpr std::array<ItemHandlers, kMaxCheckMenuItems> kItemHandlers = {{
    TRAINER_ITEM_HANDLERS(1), TRAINER_ITEM_HANDLERS(2), TRAINER_ITEM_HANDLERS(3),
    TRAINER_ITEM_HANDLERS(4), TRAINER_ITEM_HANDLERS(5), TRAINER_ITEM_HANDLERS(6),
    TRAINER_ITEM_HANDLERS(7), TRAINER_ITEM_HANDLERS(8),
}};
#undef TRAINER_ITEM_HANDLERS

// Returning the base pointer gives every factory one function type, so one table can hold them
// all.
template <class Window>
CheckMenuForm* MakeWindow() {
    return new Window();
}

// Each window name with the class that makes it.
constexpr std::pair<const char*, CheckMenuForm* (*)()> kWindowClasses[] = {
    {"Help_main", MakeWindow<THelp_main>},
    {"UAS_CHECK", MakeWindow<TUAS_CHECK>},
    {"AZPU_CHECK_FORM", MakeWindow<TAZPU_CHECK_FORM>},
    {"USDK_form", MakeWindow<TUSDK_form>},
    {"Memory_write_form", MakeWindow<TMemory_write_form>},
    {"memory_read_form", MakeWindow<Tmemory_read_form>},
    {"by_test_check_form", MakeWindow<Tby_test_check_form>},
    {"CHECK_RM_FORM", MakeWindow<TCHECK_RM_FORM>},
    {"UOI_CHECK_form", MakeWindow<TUOI_CHECK_form>},
    {"uuv_check_form", MakeWindow<Tuuv_check_form>},
    {"usdk_check_form", MakeWindow<Tusdk_check_form>},
};

}  // namespace

// The names here must match those the subclasses pass to CheckMenuForm, or windowSpec will throw
// when the window is built.
CheckMenuForm* NewCheckMenu(const QString& name) {
    for (const auto& [windowName, make] : kWindowClasses) {
        if (name == QLatin1String(windowName)) return make();
    }
    throw std::invalid_argument("no check-selection window named " + name.toStdString());
}

// The background and the colour key are the same red, so any area no picture covers is
// see-through.
CheckMenuForm::CheckMenuForm(const QString& name)
    : Form(name, windowSpec(name).clientSize, QColor(255, 0, 0), true), layout_(&windowSpec(name)) {
    setColourKey(QColor(255, 0, 0));

    auto* background = new PictureControl(this, QString::fromLatin1(layout_->backgroundControl),
                                          QRect(QPoint(0, 0), layout_->backgroundSize), false);
    background->setImage(artwork::Design("menu_" + name));

    // All rows of the item table are scanned, and only this window's rows are kept. Because
    // hoverItem and chooseItem index items_ by k - 1, a window's rows must be listed as items 1,
    // 2, 3 and so on, in order.
    for (const CheckMenuItemSpec& itemSpec : CheckMenuItems()) {
        if (name != QLatin1String(itemSpec.window)) continue;
        const int k = itemSpec.k;
        QSize stripSize = layout_->stripSize;
        // One item per window may get a strip one pixel shorter; for example, a 200x24 strip
        // becomes 200x23.
        if (k == layout_->shortStripItem) stripSize.rheight() -= 1;
        auto* strip =
            new PictureControl(this, QStringLiteral("item_%1_fon").arg(k),
                               QRect(QPoint(0, layout_->stripTops.value(k - 1)), stripSize), false);
        // A negative captionTop means the default pitch is used. For example, k = 3 gives 24 * 2 +
        // 6 = 54.
        const int top = itemSpec.captionTop >= 0 ? itemSpec.captionTop : 24 * (k - 1) + 6;
        auto* caption = new CaptionLabel(
            this, QStringLiteral("item_%1_caption").arg(k), QString::fromUtf8(itemSpec.caption),
            QPoint(kCaptionLeft, top), kPlainCaption, kCaptionCellHeight);
        // The font is replaced after construction to fit the 14-pixel cell, and adjustSize then
        // refits the width to the text in that font.
        caption->setFont(FontWithCellHeight(QStringLiteral("Arial"), kCaptionCellHeight, true));
        caption->adjustSize();
        items_.append({&itemSpec, strip, caption, IsCheckMenuWindow(itemSpec.target)});

        // kItemHandlers has only kMaxCheckMenuItems entries and is indexed by k - 1, so any k
        // outside 1..8 must be rejected.
        if (k < 1 || k > kMaxCheckMenuItems)
            throw std::invalid_argument("check-selection item number out of range");
        const ItemHandlers& handlers = kItemHandlers[k - 1];
        // The bound handler ignores the QPoint and only forwards item k.
        OnMouseMove(strip, std::bind_front(handlers.fonMouseMove, this));
        OnClick(strip, std::bind_front(handlers.fonClick, this));
        OnClick(caption, std::bind_front(handlers.captionClick, this));
    }

    // When this window has any sub-menu item, the set covers every window of a deeper level, not
    // only this window's own targets.
    const bool hasSubMenus =
        std::any_of(items_.begin(), items_.end(), [](const Item& i) { return i.isSubMenu; });
    if (hasSubMenus) {
        for (const CheckMenuWindowSpec& other : CheckMenuWindows()) {
            if (other.level > layout_->level) subMenuSet_ << QString::fromLatin1(other.name);
        }
    }
    // The top menu stays disabled until the console first opens it.
    setEnabled(layout_->level != 1);
}

// When Main_form is absent, the offset is taken from the screen origin. Enabling here lifts the
// constructor's disabling of the level-1 menu.
void CheckMenuForm::ShowMenu() {
    QPoint origin;
    if (QWidget* console = TopLevelWindow(QStringLiteral("Main_form"))) origin = console->pos();
    move(origin + layout_->offset);
    show();
    raise();
    setEnabled(true);
}

// A name for which Windows().checkMenu gives null is skipped.
void CheckMenuForm::hideSubMenus(const QString& except) {
    for (const QString& name : subMenuSet_) {
        if (name == except) continue;
        if (CheckMenuForm* menu = Windows().checkMenu(name)) menu->hide();
    }
}

// The others are hidden first, so at most one deeper window stays shown.
void CheckMenuForm::openSubMenu(const QString& target) {
    hideSubMenus(target);
    if (CheckMenuForm* menu = Windows().checkMenu(target)) menu->ShowMenu();
}

// The sub-menu opens before the picture loads. If the load throws, the other strips and all the
// captions keep their old state. The shape is recomputed only when the highlighted item changes
// and the window is visible; a hidden window gets its shape on its next show.
void CheckMenuForm::hoverItem(int k) {
    const Item& item = items_.at(k - 1);
    if (item.isSubMenu) openSubMenu(QString::fromUtf8(item.layout->target));
    item.strip->loadPicture(QString::fromUtf8(item.layout->highlight));
    for (const Item& other : items_) {
        if (other.strip != item.strip) other.strip->clearPicture();
        other.caption->setFontColour(other.caption == item.caption ? kHighlightedCaption
                                                                   : kPlainCaption);
    }
    if (highlighted_ != k) {
        highlighted_ = k;
        if (isVisible()) updateShape();
    }
}

// A leaf hides every deeper window, then passes its target to the help window, if that window
// exists.
void CheckMenuForm::chooseItem(int k) {
    const Item& item = items_.at(k - 1);
    const QString target = QString::fromUtf8(item.layout->target);
    if (item.isSubMenu) {
        openSubMenu(target);
        return;
    }
    hideSubMenus();
    if (THELP_Message_form* help = Windows().HELP_Message_form) help->ShowHelp(target);
}

}  // namespace trainer
