#include "trainer/windows/help_windows.h"

#include <QPainter>
#include <cstdlib>

#include "common/cp1251.h"
#include "common/files.h"
#include "trainer/data/artwork/artwork.h"
#include "trainer/ui/window_lookup.h"
#include "trainer/windows/window_fonts.h"

namespace trainer {

namespace {

const QColor kHelpKey(0, 128, 0);
// The system colour of active window borders on the classic desktop.
const QColor kActiveBorder(180, 180, 180);
constexpr int kMemoCellHeight = 16;

// The order in which ShowHelp hides the check-selection windows.
constexpr const char* kHideOrder[] = {
    "usdk_check_form",  "uuv_check_form",     "UOI_CHECK_form", "Help_main",
    "UAS_CHECK",        "AZPU_CHECK_FORM",    "USDK_form",      "Memory_write_form",
    "memory_read_form", "by_test_check_form", "CHECK_RM_FORM",
};

void enableMainForm() {
    if (QWidget* console = TopLevelWindow(QStringLiteral("Main_form"))) console->setEnabled(true);
}

}  // namespace

// ---- help window -------------------------------------------------------------------------

THELP_Message_form::THELP_Message_form()
    : Form(QStringLiteral("HELP_Message_form"), {727, 326}, kHelpKey, false) {
    setColourKey(kHelpKey);

    auto* panel = new Panel(this, QStringLiteral("Panel1"), QRect(0, 0, 705, 326), kActiveBorder);
    Memo1_ = new TextArea(panel, QStringLiteral("Memo1"), QRect(16, 8, 673, 305), kMemoCellHeight);
    QPalette p = Memo1_->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    Memo1_->setPalette(p);
    Memo1_->setFont(FontWithCellHeight(QStringLiteral("Arial"), kMemoCellHeight, true));
    // A right-button press starts a drag like any other; no context menu may take the release.
    Memo1_->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1_->setLines({QStringLiteral("      NO HELP FILE EXISTS!")});

    auto* close = new PictureControl(this, QStringLiteral("Image1"), QRect(704, 0, 20, 20));
    close->setImage(artwork::Design(QStringLiteral("help_close")));
    close->setCursor(Qt::PointingHandCursor);
    OnClick(close, [this] { Image1Click(); });

    // The text area takes its mouse events on its viewport.
    for (QWidget* handle : {static_cast<QWidget*>(panel), Memo1_->viewport()}) {
        MakeDragHandle(handle, this, DragAnchor);
    }
    move(kPlace);
}

void THELP_Message_form::ShowHelp(const QString& fileName) {
    for (const char* name : kHideOrder) {
        if (QWidget* menu = TopLevelWindow(QString::fromLatin1(name))) menu->hide();
    }
    move(kPlace);
    DragAnchor.clear();
    // Read as a picture-less text load: a missing file is "Cannot open file ...".
    const QByteArray bytes = common::ReadFileBytes(fileName, /*missingIsNotFound=*/false);
    Memo1_->setLines(common::SplitLines(common::DecodeCp1251(bytes)));
    showOnTop();
}

void THELP_Message_form::Image1Click() {
    enableMainForm();
    hide();
}

// ---- message window ----------------------------------------------------------------------

TMesForm::TMesForm() : Form(QStringLiteral("MesForm"), {115, 206}, Qt::red, false) {
    setColourKey(Qt::red);
    Image1_ = new PictureControl(this, QStringLiteral("Image1"), QRect(20, 20, 20, 20), true);
    Image1_->setImage(artwork::Design(QStringLiteral("mes_picture")));
    OnMouseMove(this, [](QPoint) { SetScreenCursor(1); });
    OnMouseMove(Image1_, [](QPoint) { SetScreenCursor(2); });
    // A picture takes no mouse event of its own, so without this a move over Image1 would go
    // on to the window as well, whose handler puts cursor 1 back at once.
    Image1_->setAttribute(Qt::WA_NoMousePropagation);
    OnClick(Image1_, [this] {
        enableMainForm();
        hide();
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
}

void TMesForm::Timer1Timer() {
    if (!RingShrinking) {
        MirrorRadius -= 1;
        RingRadius += 1;
    } else {
        MirrorRadius += 1;
        RingRadius -= 1;
    }
    if (RingRadius == 23) RingShrinking = true;
    if (RingRadius == 20) RingShrinking = false;
    update();
    Image1_->setVisible(true);
}

void TMesForm::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    const QRect image = Image1_->geometry();
    const QPoint c(image.left() + image.width() / 2, image.top() + image.height() / 2);
    // The box from (c - r) to (c + r); a negative r only swaps its corners.
    auto box = [c](int r) {
        r = std::abs(r);
        return QRect(c - QPoint(r, r), QSize(2 * r, 2 * r));
    };
    QPainter painter(this);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::red);
    painter.drawEllipse(box(33));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawEllipse(box(MirrorRadius));
    painter.setBrush(Qt::red);
    painter.drawEllipse(box(RingRadius));
}

}  // namespace trainer
