/*
 * Draws guided-exercise frames over the console on a child layer that lets mouse events through.
 * The layer follows the console's size through an event filter. setMarks turns control names into
 * padded rectangles, and paintEvent strokes them.
 */
#include "trainer/windows/console_marks.h"

#include <QEvent>
#include <QPainter>

namespace trainer {
namespace {

constexpr int kMargin = 3;
const QColor kGlow(80, 255, 120);

}  // namespace

// A raise puts the layer only above siblings that already exist. Controls created later lie over
// it until setMarks raises it again.
ConsoleMarks::ConsoleMarks(QWidget* console) : QWidget(console) {
    setObjectName(QStringLiteral("console_marks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(console->rect());
    console->installEventFilter(this);
    raise();
    show();
}

// Rectangles are taken at call time in console coordinates, 3 pixels larger on each side. A
// control that moves later is not followed.
void ConsoleMarks::setMarks(const QStringList& controls) {
    controls_ = controls;
    rects_.clear();
    QWidget* console = parentWidget();
    for (const QString& name : controls) {
        const QWidget* control = console->findChild<QWidget*>(name);
        if (!control || control == this) continue;
        const QRect r(control->mapTo(console, QPoint(0, 0)), control->size());
        rects_.append(r.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    }
    raise();
    update();
}

bool ConsoleMarks::eventFilter(QObject* watched, QEvent* event) {
    // The event still goes on to the console.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

// Three passes are made, at widths 7, 4.5 and 2 with alphas 60, 110 and 255. Each pass strokes
// every rectangle.
void ConsoleMarks::paintEvent(QPaintEvent*) {
    if (rects_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A soft glow: wide faint strokes under a narrow bright one.
    for (const auto& [width, alpha] : {std::pair{7.0, 60}, {4.5, 110}, {2.0, 255}}) {
        QColor colour = kGlow;
        colour.setAlpha(alpha);
        p.setPen(QPen(colour, width));
        for (const QRect& r : rects_) p.drawRoundedRect(QRectF(r), 4, 4);
    }
}

}  // namespace trainer
