/*
 * Runs the printer window. StartPrint lays out a grey frame, a disabled black slot panel and the
 * paper text area just below the slot, then loads the printed page or clears the paper. It also
 * readies the end message and the UP/DOWN buttons, which showEndControls reveals. The paper moves
 * only by changing its top: movePaper shifts it, raisePaper moves it up, a button click moves it
 * by kPaperClickPx, and Timer1 repeats that move every kTimerMs while a button is held. Timer1
 * runs only while the window is shown, presses on the frame drag the window through DragAnchor_,
 * and the close picture re-enables the console before hiding.
 */
#include "trainer/windows/print_form.h"

#include <QFontMetrics>
#include <cmath>
#include <functional>

#include "common/cp1251.h"
#include "common/files.h"
#include "trainer/ui/window_lookup.h"
#include "trainer/data/artwork/artwork.h"

namespace trainer {
namespace {

// A relative path, so it is resolved against the working directory.
const QString kPrintFile = QStringLiteral("..\\Print\\64.txt");
// Ending message after a page is printed; kPaperFedMessage is used when StartPrint feeds blank
// paper.
const QString kPrintedMessage = QStringLiteral("ДРУК ЗАКІНЧЕНО!");
const QString kPaperFedMessage = QStringLiteral("ПРОГОН ПАПЕРУ ЗАКІНЧЕНО!");

const QColor kFrameColour(192, 220, 192);
const QColor kPaperColour(227, 227, 227);  // the 3-D light grey of the classic desktop
constexpr int kButtonWidth = 49;
constexpr int kButtonHeight = 17;
constexpr int kCloseSize = 15;
constexpr int kPaperCellHeight = 15;  // one printed line

// Rounds to the nearest integer, a value exactly halfway to the even neighbour (the default
// floating-point rounding mode, which nothing in the program changes).
int RoundHalfEven(double value) {
    // For example, (760 - 8) * 0.95 = 714.4 gives the 714 slot height, and 519 * 2.26 = 1172.94
    // gives the 1173 paper height.
    return static_cast<int>(std::nearbyint(value));
}

// A font of the first family that exists (the designed face may be missing on this system),
// at the largest pixel size whose cell (ascent + descent) fits `cellHeight`.
QFont FontWithCell(const QStringList& families, int cellHeight, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    // Sizes from cellHeight down to 2 are tried; the first whose height fits stops the loop, and
    // when none fits the font stays at 2 pixels.
    for (int size = cellHeight; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight) break;
    }
    return font;
}

// Colours kept in every palette group, so the paper looks the same inside the disabled slot.
void SetColours(QWidget* widget, QPalette::ColorRole role, QColor colour) {
    QPalette p = widget->palette();
    // The slot panel is disabled, so its children paint with the Disabled group; setting all three
    // groups keeps the paper grey with black text there.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, role, colour);
    }
    widget->setPalette(p);
}

QPushButton* MakePaperButton(QWidget* parent, const QString& name, const QString& caption,
                             int left) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // NoFocus keeps a click from taking focus. The y of 0 lasts only until placeFrame moves the
    // button to the frame's bottom edge.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 0, kButtonWidth, kButtonHeight);
    return button;
}

}  // namespace

TPrint_form::TPrint_form() : Form(QStringLiteral("Print_form"), {545, 760}, Qt::black, true) {
    buildControls();
    // The designed layout is the one StartPrint makes, with the paper below the slot.
    move(300, 2);
    // These are StartPrint's numbers for a 545 by 760 window: frame 541 by 756, slot 529 by 714,
    // and paper 519 by 1173 starting at the slot's bottom edge, so the paper stays hidden until it
    // is raised.
    placeFrame(QRect(2, 2, 541, 756));
    Print_panel_->setGeometry(8, 18, 529, 714);
    Print_memo_->setGeometry(5, 714, 519, 1173);
    Image1_->move(541 - kCloseSize, 0);
}

void TPrint_form::buildControls() {
    PanelGray_ = new Panel(this, QStringLiteral("PanelGray"), QRect(), kFrameColour);

    End_Printing_ = new QLabel(PanelGray_);
    End_Printing_->setObjectName(QStringLiteral("End_Printing"));
    End_Printing_->setFont(
        FontWithCell({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")},
                     20, true));
    SetColours(End_Printing_, QPalette::WindowText, Qt::black);
    End_Printing_->hide();

    Image1_ = new PictureControl(PanelGray_, QStringLiteral("Image1"),
                                 QRect(0, 0, kCloseSize, kCloseSize));
    Image1_->setImage(artwork::Design(QStringLiteral("print_close")));
    Image1_->setCursor(Qt::PointingHandCursor);
    Image1_->setAttribute(Qt::WA_NoMousePropagation);  // a click on it starts no drag

    printUP_ = MakePaperButton(PanelGray_, QStringLiteral("printUP"), QStringLiteral("UP"), 8);
    printDOWN_ =
        MakePaperButton(PanelGray_, QStringLiteral("printDOWN"), QStringLiteral("DOWN"), 72);
    printUP_->hide();
    printDOWN_->hide();

    Print_panel_ = new Panel(this, QStringLiteral("Print_panel"), QRect(), Qt::black, true);
    // Disabled, so the slot and the paper take no input.
    Print_panel_->setEnabled(false);
    Print_memo_ = new TextArea(Print_panel_, QStringLiteral("Print_memo"), QRect(), kPaperCellHeight);
    Print_memo_->setFont(FontWithCell({QStringLiteral("Arial Black"), QStringLiteral("Nimbus Sans"),
                                       QStringLiteral("DejaVu Sans")},
                                      kPaperCellHeight, true));
    SetColours(Print_memo_, QPalette::Base, kPaperColour);
    SetColours(Print_memo_, QPalette::Text, Qt::black);
    Print_memo_->setAutoFillBackground(true);
    // Keeps the slot above the grey frame panel that it overlaps.
    Print_panel_->raise();

    OnClick(printUP_, std::bind_front(&TPrint_form::printUPClick, this));
    OnClick(printDOWN_, std::bind_front(&TPrint_form::printDOWNClick, this));
    // Press and release only set the held flags; Timer1Timer does the repeated moving.
    OnMouseDown(printUP_, std::bind_front(&TPrint_form::printUPMouseDown, this));
    OnMouseUp(printUP_, std::bind_front(&TPrint_form::printUPMouseUp, this));
    OnMouseDown(printDOWN_, std::bind_front(&TPrint_form::printDOWNMouseDown, this));
    OnMouseUp(printDOWN_, std::bind_front(&TPrint_form::printDOWNMouseUp, this));
    OnClick(Image1_, std::bind_front(&TPrint_form::Image1Click, this));
    // The frame panel is the drag handle: a press starts the drag, each move steps it and the
    // release ends it.
    OnMouseDown(PanelGray_, std::bind_front(&TPrint_form::PanelGrayMouseDown, this));
    OnMouseMove(PanelGray_, std::bind_front(&TPrint_form::PanelGrayMouseMove, this));
    OnMouseUp(PanelGray_, std::bind_front(&TPrint_form::PanelGrayMouseUp, this));

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(kTimerMs);
    connect(Timer1_, &QTimer::timeout, this, &TPrint_form::Timer1Timer);
}

void TPrint_form::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    // Because the timer stops on hide, held flags move nothing while the window is hidden.
    Timer1_->start();
}

void TPrint_form::hideEvent(QHideEvent* event) {
    Form::hideEvent(event);
    Timer1_->stop();
}

void TPrint_form::placeFrame(const QRect& geometry) {
    PanelGray_->setGeometry(geometry);
    // The buttons sit on the frame's bottom edge, at 756 - 17 = 739 for the designed frame.
    const int buttonTop = geometry.height() - kButtonHeight;
    printUP_->move(printUP_->x(), buttonTop);
    printDOWN_->move(printDOWN_->x(), buttonTop);
}

void TPrint_form::StartPrint(bool withText) {
    // The size is set first because the layout below is computed from width() and height().
    setGeometry(300, 2, 545, 760);
    show();
    const int panelHeight = RoundHalfEven((height() - 8) * 0.95);
    Print_panel_->setGeometry(8, 18, width() - 16, panelHeight);
    placeFrame(QRect(2, 2, width() - 4, height() - 4));
    const int paperWidth = Print_panel_->width() - 10;
    Print_memo_->setGeometry(5, Print_panel_->height(), paperWidth,
                             RoundHalfEven(paperWidth * 2.26));
    Image1_->move(PanelGray_->width() - kCloseSize, 0);

    QString message = kPaperFedMessage;
    if (withText) {
        // A missing or unreadable page ends StartPrint here, the window laid out as above.
        const QStringList lines =
            common::SplitLines(common::DecodeCp1251(common::ReadFileBytes(kPrintFile, false)));
        Print_memo_->setLines(lines);
        message = kPrintedMessage;
    } else {
        // For blank paper, the text of any earlier page is removed.
        Print_memo_->clear();
    }

    End_Printing_->setText(message);
    // Sized to its text first, so the centring below uses its real width; it then sits 5 pixels
    // above the frame's bottom.
    End_Printing_->adjustSize();
    End_Printing_->move(RoundHalfEven(PanelGray_->width() / 2.0 - End_Printing_->width() / 2.0),
                        PanelGray_->height() - End_Printing_->height() - 5);
    // The message and the buttons stay hidden until showEndControls.
    End_Printing_->hide();
    printUP_->hide();
    printDOWN_->hide();
    // Cleared so that a button still held when the window last closed does not keep moving the new
    // paper.
    UpHeld_ = false;
    DownHeld_ = false;
    showOnTop();
}

void TPrint_form::raisePaper(int pixels) {
    // A negative dy moves the paper up the window.
    movePaper(-pixels);
}

void TPrint_form::showEndControls() {
    End_Printing_->show();
    // repaint paints at once rather than scheduling a paint, so the message is drawn before the
    // buttons appear.
    repaint();
    printUP_->show();
    printDOWN_->show();
}

// A positive dy moves the paper down; only its top changes, never its size.
void TPrint_form::movePaper(int dy) {
    Print_memo_->move(Print_memo_->x(), Print_memo_->y() + dy);
}

// UP moves the paper by +kPaperClickPx and DOWN by the negative, the same signs Timer1Timer uses.
void TPrint_form::printUPClick() { movePaper(kPaperClickPx); }
void TPrint_form::printDOWNClick() { movePaper(-kPaperClickPx); }
void TPrint_form::printUPMouseDown(QPoint) { UpHeld_ = true; }
void TPrint_form::printUPMouseUp(QPoint) { UpHeld_ = false; }
void TPrint_form::printDOWNMouseDown(QPoint) { DownHeld_ = true; }
void TPrint_form::printDOWNMouseUp(QPoint) { DownHeld_ = false; }

void TPrint_form::PanelGrayMouseDown(QPoint cursor) { DragAnchor_.start(cursor); }

void TPrint_form::PanelGrayMouseMove(QPoint cursor) {
    const QPoint moved = DragAnchor_.step(cursor);
    // Only a non-zero offset from the anchor moves the window.
    if (!moved.isNull()) move(pos() + moved);
}

void TPrint_form::PanelGrayMouseUp(QPoint) { DragAnchor_.clear(); }

void TPrint_form::Timer1Timer() {
    // Both flags are checked, so with both buttons held the two moves cancel out.
    if (UpHeld_) movePaper(kPaperClickPx);
    if (DownHeld_) movePaper(-kPaperClickPx);
}

void TPrint_form::Image1Click() {
    // The console is re-enabled before hiding, and hiding also stops Timer1 through hideEvent.
    if (QWidget* console = TopLevelWindow(QStringLiteral("Main_form"))) console->setEnabled(true);
    hide();
}

}  // namespace trainer
