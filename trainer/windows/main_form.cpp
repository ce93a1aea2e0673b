/*
 * Builds the console window from named picture controls. Fixed placement tables give each legend,
 * lamp, switch, key, selector area and shelf its rectangle; addPicture records every picture in
 * pictures_ by name, and addControl adds caption labels that share the control's handlers. Clicks
 * and key presses go to the console_panel handlers with the shared Console. The console and lamp
 * engine reach back through loadPicture and setControlVisible by control name. The constructor
 * sets console_.view before FormCreate and starts lamps_timer only afterwards, and presses on the
 * background or the textures close the check menus and drag the window.
 */
#include "trainer/windows/main_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRegion>
#include <stdexcept>

#include "trainer/windows/trainer_windows.h"
#include "trainer/panel/console_panel.h"
#include "trainer/console/lamp_engine.h"
#include "trainer/console/print_pattern.h"
#include "trainer/data/artwork/artwork.h"
#include "trainer/windows/check_menu_form.h"

namespace trainer {
namespace {

const QColor kSkyBlue(135, 206, 235);
// Colour key of the window and also the fill of the top strip, which is why the strip is
// see-through.
const QColor kFuchsia(255, 0, 255);
const QColor kPanelGrey(64, 64, 64);

// Legends: pictures stored with the window, laid over the panel texture; they take no clicks.
struct Placement {
    const char* name;
    QRect rect;
};
// Each name is both the control name and the artwork key that addLegend passes to artwork::Design;
// a negative top puts part of a legend above the panel's edge, where the panel clips it.
const Placement kLegends[] = {
    {"indication", {80, -8, 209, 41}},
    {"ind_row_1", {75, 16, 193, 33}},
    {"ind_row_2", {75, 58, 193, 33}},
    {"ind_row_3", {75, 102, 193, 33}},
    {"ind_row_4", {75, 142, 190, 33}},
    {"inf_field", {544, -8, 281, 33}},
    {"inf_field_row_1", {554, 24, 279, 18}},
    {"inf_field_row_2", {554, 64, 279, 18}},
    {"ind_field_row_3", {554, 104, 279, 18}},
    {"ind_field_raw_4", {554, 144, 279, 18}},
    {"or_adress", {336, 28, 145, 25}},
    {"ostanov", {342, 100, 105, 33}},
    {"scale", {0, 128, 73, 41}},
    {"Image9", {76, 55, 200, 20}},
    {"Image10", {77, 93, 200, 20}},
    {"Image11", {78, 133, 200, 20}},
    {"Image12", {77, 176, 200, 20}},
};

// Mode switches and keys: position and caption lines, by control name.
struct ControlPlacement {
    const char* name;
    QRect rect;
    QStringList captions;
};
// Each caption entry becomes one CaptionLabel, so a two-entry list gives a two-line caption.
const ControlPlacement kControlPlacements[] = {
    {"autom", {288, 120, 41, 33}, {"АВТОМ"}},
    {"accident", {448, 120, 33, 33}, {"АВР"}},
    {"chis_zap", {344, 120, 33, 33}, {"ЧИС", "ЗАП"}},
    {"chis_scht", {376, 120, 33, 33}, {"ЧИС", "СЧТ"}},
    {"by_kommand", {408, 120, 33, 33}, {"ПО", "КОМ"}},
    {"tr", {496, 40, 33, 33}, {"ТР"}},
    {"zap_or", {496, 96, 33, 33}, {"ЗАП", "ОР"}},
    {"zap_ssp", {496, 152, 33, 33}, {"ЗАП", "ССП"}},
    {"nu", {24, 56, 41, 33}, {"НУ"}},
    {"start", {840, 56, 33, 33}, {"ПУСК"}},
    {"stop", {840, 136, 33, 33}, {"ОСТ"}},
};

// Linear search by name; a mode switch or key with no entry here throws std::logic_error while the
// window is being built.
const ControlPlacement& placementOf(const char* name) {
    for (const ControlPlacement& p : kControlPlacements) {
        if (qstrcmp(p.name, name) == 0) return p;
    }
    throw std::logic_error(std::string("no placement for ") + name);
}

// One click area per lamp-row selector position, indexed by position in kSelector, so kSelector
// may have at most these five positions.
constexpr QRect kSelectorAreas[] = {
    {0, 144, 17, 17}, {13, 128, 17, 17}, {30, 128, 17, 17}, {48, 130, 17, 17}, {56, 148, 17, 17}};

// Shelf photographs, indicators and their on/off click areas on Shelves_Panel, by shelf.
struct ShelfPlacement {
    QPoint picture;
    QPoint indicator;
    QPoint onArea;
    QPoint offArea;
};
// Indexed in the order of kShelves: four shelves 216 pixels apart, each with its on area above its
// indicator and its off area below.
constexpr ShelfPlacement kShelfPlacements[] = {
    {{16, 16}, {196, 53}, {196, 40}, {196, 66}},
    {{232, 16}, {412, 53}, {412, 42}, {412, 66}},
    {{448, 16}, {628, 53}, {628, 42}, {628, 66}},
    {{664, 16}, {844, 53}, {844, 42}, {844, 66}},
};
constexpr QSize kShelfSize{217, 81};
constexpr QSize kIndicatorSize{15, 15};
constexpr QSize kShelfAreaSize{15, 14};

// Eight switches per row, 32 pixels apart, with rows 40 pixels apart. For example, bit 10 is
// column 2 of row 1, at (624, 80).
QRect bitSwitchRect(int bit) {
    return {560 + 32 * (bit % 8), 40 + 40 * (bit / 8), 33, 33};
}

// Register lamps run eight to a row from x 79 in steps of 20, so lamp 9 sits at (99, 80). Each
// lamp from kRegisterLamps on stands alone at x 243 in row lamp - kRegisterLamps. Both indexes go
// into rowTops, so each must stay below four.
QRect lampRect(int lamp) {
    constexpr int rowTops[] = {38, 80, 120, 160};
    if (lamp >= kRegisterLamps) return {243, rowTops[lamp - kRegisterLamps], 17, 17};
    const QRect rect{79 + 20 * (lamp % 8), rowTops[lamp / 8], 17, 17};
    // Lamp 0 alone is drawn larger, 18 by 19 instead of 17 by 17.
    return lamp == 0 ? QRect(rect.topLeft(), QSize(18, 19)) : rect;
}

// Connects the same handlers to a control and its captions, shows the hand cursor on them.
void wire(const QList<QWidget*>& widgets, const Handler& click) {
    // Every widget of a control gets the same click handler, so a click on a caption label acts
    // like one on the picture; the cursor is set separately by finishClickable.
    for (QWidget* w : widgets) OnClick(w, click);
}

// Keys act on press and release rather than on click, so both handlers go on every widget of the
// key.
void wireKey(const QList<QWidget*>& widgets, const PointHandler& down, const PointHandler& up) {
    for (QWidget* w : widgets) {
        OnMouseDown(w, down);
        OnMouseUp(w, up);
    }
}

void finishClickable(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets) w->setCursor(Qt::PointingHandCursor);
}

// The largest caption size from 12 down to 10 pixels whose lines fit on the key's face (the
// control less its bevel).
int captionPixelSize(const QFont& base, const QStringList& lines, QSize control) {
    constexpr int kBevel = 3;
    QFont f = base;
    f.setBold(true);
    // Only 12 and 11 are measured; when neither fits, 10 is returned without measuring. For a
    // two-line caption on a 33 by 33 key the face is 27 by 27, so the two line heights must total
    // at most 27 and each line's advance must be at most 27.
    for (int px = 12; px > 10; --px) {
        f.setPixelSize(px);
        const QFontMetrics metrics(f);
        bool fits = metrics.height() * int(lines.size()) <= control.height() - 2 * kBevel;
        for (const QString& line : lines) {
            fits = fits && metrics.horizontalAdvance(line) <= control.width() - 2 * kBevel;
        }
        if (fits) return px;
    }
    return 10;
}

}  // namespace

TMain_form::TMain_form(Console& console)
    : Form(QStringLiteral("Main_form"), {917, 377}, kSkyBlue, false),
      console_(console) {
    setWindowTitle(QStringLiteral("Main module"));
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    // Pixels of this colour are not shown, which makes the fuchsia top strip see-through.
    setColourKey(kFuchsia);

    buildTopStrip();
    auto* process = new Panel(this, QStringLiteral("Process_Panel"), {8, 43, 900, 220}, kPanelGrey);
    buildProcessPanel(process);
    auto* shelves =
        new Panel(this, QStringLiteral("Shelves_Panel"), {8, 269, 900, 100}, kPanelGrey);
    buildShelves(shelves);
    // A press on a picture that has no handler (a lamp, the tumbler) goes no further than its
    // panel: only the window background and the textures drag the window.
    for (QWidget* panel : {static_cast<QWidget*>(process), static_cast<QWidget*>(shelves)}) {
        panel->setAttribute(Qt::WA_NoMousePropagation);
    }
    // The window background itself is a drag handle; the panel textures are made handles in their
    // own builders.
    MakeDragHandle(this);

    lamps_timer_.setObjectName(QStringLiteral("lamps_timer"));
    // Only the starting interval; setLampTimerInterval can change it later.
    lamps_timer_.setInterval(kNormalBlinkMs);
    connect(&lamps_timer_, &QTimer::timeout, this, [this] { lamps_timerTimer(); });

    // Set before FormCreate so that console start-up can already reach this window's ConsoleView
    // methods. The timer starts last, so no lamp tick runs before start-up is over.
    console_.view = this;
    FormCreate();
    lamps_timer_.start();
}

// Start-up: cursors, the console state with its resting pictures, the print pattern, no drag.
// Each step that fails is reported and the next one still runs.
void TMain_form::FormCreate() {
    LoadCursor(1, QStringLiteral("freehand.cur"));
    LoadCursor(2, QStringLiteral("FLOWERCURSOR"));
    LoadCursor(3, QStringLiteral("CURSORWAIT"));
    RunGuarded([this] { InitConsole(console_); });
    RunGuarded(WritePrintPattern);
    anchor_.clear();
}

void TMain_form::buildTopStrip() {
    // Filled with the colour key, so only its two pictures show; stopping propagation keeps
    // presses on the strip from dragging the window.
    auto* strip = new Panel(this, QStringLiteral("Panel1"), {0, 0, 917, 35}, kFuchsia);
    strip->setAttribute(Qt::WA_NoMousePropagation);
    PictureControl* help = addPicture(strip, QStringLiteral("Image7"), {0, 4, 33, 33});
    help->setImage(artwork::Design(QStringLiteral("Image7")));
    wire({help}, [] {
        // Nothing happens while the help menu window does not exist.
        if (CheckMenuForm* menu = Windows().Help_main) menu->ShowMenu();
    });
    finishClickable({help});
    PictureControl* quit = addPicture(strip, QStringLiteral("Image8"), {886, 4, 33, 33});
    quit->setImage(artwork::Design(QStringLiteral("Image8")));
    // close() leads to closeEvent, which ends the program.
    wire({quit}, [this] { close(); });
    finishClickable({quit});
}

void TMain_form::buildProcessPanel(QWidget* panel) {
    // Created first, so the legends, lamps and controls added after it lie above it.
    PictureControl* texture = addPicture(panel, QStringLiteral("Image1"), {0, 0, 900, 220});
    texture->setImage(artwork::Design(QStringLiteral("main_texture")));
    MakeDragHandle(texture);
    for (const Placement& legend : kLegends) addLegend(panel, legend.name, legend.rect);
    for (int lamp = 0; lamp < kLamps; ++lamp) {
        // Lamps get no image here; one can be put in later by name through loadPicture.
        addPicture(panel, QString::fromStdString(LampName(lamp)), lampRect(lamp));
    }
    addPicture(panel, QStringLiteral("pou_otkl"), {288, 48, 41, 33});
    addPicture(panel, QStringLiteral("tumbler"), {20, 152, 41, 41});
    buildControls(panel);
}

void TMain_form::buildControls(QWidget* panel) {
    Console& c = console_;
    // Handlers capture the console by reference, so the Console held in console_ must outlive the
    // window.
    for (int bit = 0; bit < kBitSwitches; ++bit) {
        const auto widgets =
            addControl(panel, QString::fromStdString(BitSwitchName(bit)), bitSwitchRect(bit),
                       {QString::number(bit)}, BitSwitchFamily(bit).darkFace, true);
        wire(widgets, [&c, bit] { BitSwitchClick(c, bit); });
    }
    for (int i = 0; i < kAddressSwitches; ++i) {
        const auto widgets =
            addControl(panel, QString::fromStdString(AddressSwitchName(i)),
                       {344 + 32 * i, 48, 33, 33}, {QString::number(i)}, false, false);
        wire(widgets, [&c, i] { AddressSwitchClick(c, i); });
    }
    for (std::size_t m = 0; m < kModeSwitches.size(); ++m) {
        // The index m is cast to ModeSwitch, so kModeSwitches must follow the enum's order; the
        // same holds for kKeys and Key below.
        const ControlPlacement& place = placementOf(kModeSwitches[m].name);
        const auto widgets = addControl(panel, place.name, place.rect, place.captions,
                                        kModeSwitches[m].family->darkFace, false);
        wire(widgets, [&c, m] { ModeSwitchClick(c, static_cast<ModeSwitch>(m)); });
    }
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
        const ControlPlacement& place = placementOf(kKeys[k].name);
        const auto widgets = addControl(panel, place.name, place.rect, place.captions,
                                        kKeys[k].family->darkFace, false);
        const Key key = static_cast<Key>(k);
        wireKey(
            widgets, [&c, key](QPoint) { KeyMouseDown(c, key); },
            [&c, key](QPoint) { KeyMouseUp(c, key); });
    }
    // poy and otkl have no captions, so addControl returns only the picture; its image is then set
    // through pictures_ by name.
    const auto poy = addControl(panel, QStringLiteral("poy"), {288, 32, 41, 20}, {}, true, false);
    pictures_.value(QStringLiteral("poy"))->setImage(artwork::Design(QStringLiteral("poy")));
    wire(poy, [&c] { poyClick(c); });
    const auto otkl = addControl(panel, QStringLiteral("otkl"), {284, 72, 49, 25}, {}, true, false);
    pictures_.value(QStringLiteral("otkl"))->setImage(artwork::Design(QStringLiteral("otkl")));
    wire(otkl, [&c] { otklClick(c); });
    for (int position = 0; position < int(kSelector.size()); ++position) {
        const auto area =
            addControl(panel, kSelector[position].area, kSelectorAreas[position], {}, true, false);
        wire(area, [&c, position] { SelectorClick(c, position); });
    }
}

void TMain_form::buildShelves(QWidget* panel) {
    PictureControl* texture = addPicture(panel, QStringLiteral("Image2"), {1, 1, 898, 98});
    texture->setImage(artwork::Design(QStringLiteral("shelves_texture")));
    MakeDragHandle(texture);
    Console& c = console_;
    for (std::size_t i = 0; i < kShelves.size(); ++i) {
        const ShelfSpec& shelf = kShelves[i];
        const ShelfPlacement& place = kShelfPlacements[i];
        PictureControl* photo = addPicture(panel, shelf.picture, {place.picture, kShelfSize});
        // The shelf photographs close the check menus but do not drag the window.
        OnMouseDown(photo, [this](QPoint) { CloseCheckWindows(); });
        wire({photo}, [this] { CloseCheckWindows(); });
        // Stored with the window, as the files a shelf click loads are drawn.
        photo->setImage(artwork::Design(QString::fromLatin1(shelf.picture)));
        PictureControl* indicator =
            addPicture(panel, shelf.indicator, {place.indicator, kIndicatorSize});
        indicator->setImage(artwork::Design(QStringLiteral("shelf_indicator")));
        // Indicators start hidden; setControlVisible with the indicator's name shows one.
        indicator->hide();
        const Shelf which = static_cast<Shelf>(i);
        // Each shelf has separate on and off areas with no caption, each calling its own handler
        // with the shelf index cast to Shelf.
        wire(addControl(panel, shelf.onArea, {place.onArea, kShelfAreaSize}, {}, true, false),
             [&c, which] { ShelfOnClick(c, which); });
        wire(addControl(panel, shelf.offArea, {place.offArea, kShelfAreaSize}, {}, true, false),
             [&c, which] { ShelfOffClick(c, which); });
    }
}

PictureControl* TMain_form::addPicture(QWidget* parent, const QString& name, QRect rect) {
    auto* picture = new PictureControl(parent, name, rect);
    // QHash::insert replaces an earlier entry, so a repeated name leaves the first widget on
    // screen but out of reach of pictures_, loadPicture and setControlVisible.
    pictures_.insert(name, picture);
    return picture;
}

PictureControl* TMain_form::addLegend(QWidget* parent, const QString& name, QRect rect) {
    PictureControl* legend = addPicture(parent, name, rect);
    legend->setImage(artwork::Design(name));
    // Transparent to the mouse, so presses fall through to the texture beneath and still drag the
    // window.
    legend->setAttribute(Qt::WA_TransparentForMouseEvents);
    return legend;
}

QList<QWidget*> TMain_form::addControl(QWidget* parent, const QString& name, QRect rect,
                                       const QStringList& captions, bool darkFace,
                                       bool captionAtTop) {
    QList<QWidget*> widgets{addPicture(parent, name, rect)};
    // Dark faces get white lettering, light faces black.
    const QColor colour = darkFace ? Qt::white : Qt::black;
    // Captions at the top, the bit numbers, use a fixed 11 pixels; all other captions take the
    // largest size that fits the face.
    const int px = captionAtTop ? 11 : captionPixelSize(font(), captions, rect.size());
    QList<CaptionLabel*> labels;
    for (int i = 0; i < captions.size(); ++i) {
        // A single caption is named name_caption; several are numbered from 1, as in
        // chis_zap_caption_1 and chis_zap_caption_2.
        const QString labelName = captions.size() == 1
                                      ? name + QStringLiteral("_caption")
                                      : name + QStringLiteral("_caption_%1").arg(i + 1);
        labels.append(new CaptionLabel(parent, labelName, captions[i], rect.topLeft(), colour, px));
    }
    // All lines are stacked at the first label's height; with no captions the height is zero and
    // the loop below adds nothing.
    const int lineHeight = labels.isEmpty() ? 0 : labels.first()->height();
    int top = captionAtTop ? rect.top()
                           : rect.top() + (rect.height() - lineHeight * int(labels.size())) / 2;
    for (CaptionLabel* label : labels) {
        // Each line is centred across the control by its own width.
        label->move(rect.left() + (rect.width() - label->width()) / 2, top);
        top += lineHeight;
        widgets.append(label);
    }
    finishClickable(widgets);
    return widgets;
}

// The window background and the two panel textures: a press closes the check menus and
// starts a drag; the window follows the cursor until the button is released.
void TMain_form::MakeDragHandle(QWidget* widget) {
    // Both the press and the click close the check menus; the drag itself is left to
    // trainer::MakeDragHandle with the shared anchor_.
    OnMouseDown(widget, [this](QPoint) { CloseCheckWindows(); });
    trainer::MakeDragHandle(widget, this, anchor_);
    OnClick(widget, [this] { CloseCheckWindows(); });
}

void TMain_form::lamps_timerTimer() {
    tickGuard_.run([this] { LampsTick(console_); });
}

void TMain_form::loadPicture(std::string_view control, const QString& path) {
    // A string_view need not be null-terminated, so its length is passed explicitly.
    const QString name = QString::fromUtf8(control.data(), qsizetype(control.size()));
    PictureControl* target = pictures_.value(name);
    // An unknown name throws std::logic_error instead of being ignored.
    if (!target) throw std::logic_error("Main_form has no control " + std::string(control));
    target->loadPicture(path);
}

void TMain_form::setControlVisible(std::string_view control, bool visible) {
    const QString name = QString::fromUtf8(control.data(), qsizetype(control.size()));
    PictureControl* target = pictures_.value(name);
    if (!target) throw std::logic_error("Main_form has no control " + std::string(control));
    target->setVisible(visible);
}

void TMain_form::setLampTimerInterval(int ms) {
    // QTimer::setInterval restarts a running timer, so the next tick comes a full new interval
    // later.
    lamps_timer_.setInterval(ms);
}

void TMain_form::CloseCheckWindows() {
    using Slot = CheckMenuForm* TrainerWindows::*;
    // Pointers to members of TrainerWindows, read through Windows() on each call; a slot that is
    // still null is skipped.
    static constexpr Slot kClosingOrder[] = {
        &TrainerWindows::usdk_check_form,  &TrainerWindows::by_test_check_form,
        &TrainerWindows::uuv_check_form,   &TrainerWindows::UOI_CHECK_form,
        &TrainerWindows::memory_read_form, &TrainerWindows::UAS_CHECK,
        &TrainerWindows::AZPU_CHECK_FORM,  &TrainerWindows::Memory_write_form,
        &TrainerWindows::USDK_form,        &TrainerWindows::CHECK_RM_FORM,
        &TrainerWindows::Help_main,
    };
    const TrainerWindows& windows = Windows();
    for (Slot slot : kClosingOrder) {
        if (CheckMenuForm* menu = windows.*slot) menu->hide();
    }
}

void TMain_form::closeEvent(QCloseEvent* event) {
    Form::closeEvent(event);
    // Stopped before quitting, so no further lamp tick fires against the closing window.
    lamps_timer_.stop();
    QCoreApplication::quit();
}

}  // namespace trainer
