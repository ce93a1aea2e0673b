/*
 * Paints the label's text cut to the label's width, and answers tooltip events with the whole text
 * when it was cut; minimumSizeHint lets layouts shrink the label down to a letter and the
 * ellipsis.
 */
#include "rm/scope/elided_label.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace rm {

QSize ElidedLabel::minimumSizeHint() const {
    const int whole = fontMetrics().horizontalAdvance(text());
    // The least width is the whole text's width when that is smaller; otherwise it is the larger
    // of least_ and the width of "M…". An empty text asks for no width.
    const int least = text().isEmpty() ? 0
                                       : std::min(whole, std::max(least_, fontMetrics().horizontalAdvance(QStringLiteral("M…"))));
    return {least + 2 * margin(), QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* e) {
    // This applies only when no tooltip was set explicitly; an explicit tooltip is left to QLabel.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString shown = shownText();
        if (shown != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(e);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), int(alignment()) | Qt::AlignVCenter, shownText());
}

}  // namespace rm
