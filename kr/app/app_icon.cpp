/*
 * Draws the program icon with QPainter at six sizes from 16 to 128 pixels and gathers them into
 * one QIcon, from which each use takes the size it needs. Every size follows the same proportions
 * of the radius; pen widths and dots scale with the pixmap but never drop below one pixel.
 */
#include "kr/app/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace kr {
namespace {

QPixmap DrawScope(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double r = size / 2.0 - 1;

    p.setPen(QPen(QColor(90, 90, 90), qMax(1.0, size / 24.0)));
    p.setBrush(QColor(10, 40, 20));
    p.drawEllipse(centre, r, r);

    // The gradient starts at 60 degrees, the beam's angle, and fades to transparent a quarter turn
    // along, so the trail lies on one side of the beam only.
    QConicalGradient sweep(centre, 60);  // the fading trail behind the beam
    sweep.setColorAt(0.0, QColor(80, 255, 120, 200));
    sweep.setColorAt(0.25, QColor(80, 255, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sweep);
    p.drawEllipse(centre, r - 1, r - 1);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 180, 90), qMax(1.0, size / 48.0)));
    for (double f : {0.33, 0.66}) p.drawEllipse(centre, r * f, r * f);
    p.drawLine(QPointF(centre.x() - r, centre.y()), QPointF(centre.x() + r, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - r), QPointF(centre.x(), centre.y() + r));

    const double beam = qDegreesToRadians(60.0);
    p.setPen(QPen(QColor(160, 255, 170), qMax(1.0, size / 20.0)));
    // The sine is negated because pixmap y grows downward, so 60 degrees points up and to the
    // right.
    p.drawLine(centre, centre + QPointF(std::cos(beam) * r, -std::sin(beam) * r));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 255, 200));
    const double dot = qMax(1.0, size / 16.0);
    p.drawEllipse(centre + QPointF(r * 0.45, -r * 0.5), dot, dot);
    p.drawEllipse(centre + QPointF(-r * 0.3, -r * 0.6), dot, dot);
    return pixmap;
}

}  // namespace

QIcon MakeProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawScope(size));
    return icon;
}

}  // namespace kr
