// The painted metal of the console front and the rack, and the four power-supply shelves.
#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork::parts {
namespace {

using namespace artwork::paint;

// Shelf layout (217 x 81). The toggle sits where the window puts its click areas and the
// indicator: x 180..195, "on" area from y 24, indicator at y 37, "off" area from y 50.
constexpr QPointF kTogglePivot(187.5, 44.5);
// Tip heights of the lever for on and off: both lie 15.5 px from the pivot at y 44.5 (44.5 - 29
// and 60 - 44.5), so the up and down levers are the same length.
constexpr qreal kLeverUpTip = 29.0;
constexpr qreal kLeverDownTip = 60.0;
// The legend plate (y 6..22) and the meter (y 26..74) share the left edge 22 and width 42, so they
// stack in one column inside the 81-pixel height.
const QRect kLegendPlate(22, 6, 42, 16);
const QRect kMeter(22, 26, 42, 48);
// Three vent columns of 26 px at 72, 102 and 132 leave 4-px gaps; the last ends at x 158, clear of
// the toggle at x 180..195.
constexpr int kSlotColumns[] = {72, 102, 132};
constexpr int kSlotWidth = 26;

// One chrome carrying handle: dark mounting blocks at y 13 and y 62, a translucent shadow 3 px to
// the right, then an 8 x 50 bar whose horizontal gradient puts the highlight 35 % across.
void drawHandle(QPainter& p, int left) {
    p.fillRect(QRect(left - 1, 13, 11, 6), QColor(70, 72, 70));
    p.fillRect(QRect(left - 1, 62, 11, 6), QColor(70, 72, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(left + 3, 17, 7, 48), 3, 3);
    QLinearGradient chrome(left, 0, left + 8, 0);
    chrome.setColorAt(0, QColor(110, 112, 114));
    chrome.setColorAt(0.35, QColor(248, 248, 248));
    chrome.setColorAt(1, QColor(84, 86, 88));
    p.setBrush(chrome);
    p.setPen(QPen(QColor(52, 54, 56), 0.7));
    p.drawRoundedRect(QRectF(left + 0.5, 15.5, 8, 50), 3.5, 3.5);
}

// The two mounting ears are 14 px wide at x 2 and at width - 16 (201 for the 217-px shelf). Slot
// angles are offset by left so that no two screws look alike: 42 and 12 degrees on the left ear,
// 241 and 211 on the right.
void drawEars(QPainter& p, QSize size) {
    const QColor ear = kShelfPaint.darker(112);
    for (int left : {2, size.width() - 16}) {
        p.fillRect(QRect(left, 2, 14, size.height() - 4), ear);
        DrawBevel(p, QRect(left, 2, 14, size.height() - 4), ear.lighter(118), ear.darker(140));
        DrawScrew(p, QPointF(left + 7, 7.5), 3.0, 40 + left);
        DrawScrew(p, QPointF(left + 7, size.height() - 7.5), 3.0, 10 + left);
        drawHandle(p, left + 2);
    }
}

// The bevel puts the grey on top and left and the near-white on bottom and right, the reverse of a
// raised edge, so the plate looks set into the front. The box grows 1 px downward, moving the
// text's centre down by half a pixel.
void drawLegendPlate(QPainter& p, const QString& legend) {
    p.fillRect(kLegendPlate, QColor(28, 28, 30));
    DrawBevel(p, kLegendPlate, QColor(120, 120, 124), QColor(210, 210, 212));
    DrawCentredText(p, QRectF(kLegendPlate).adjusted(0, 0, 0, 1), legend, LetteringFont(12),
                    QColor(242, 242, 236));
}

// Draws the shadow, the body, then a dial 36 x 29 at (25, 29); pivot sits at dial.bottom() - 2, so
// at (43, 56).
void drawMeter(QPainter& p, bool on) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(kMeter).translated(1.5, 1.5), 3, 3);
    p.setBrush(QColor(34, 34, 36));
    p.setPen(QPen(QColor(14, 14, 14), 0.8));
    p.drawRoundedRect(QRectF(kMeter), 3, 3);
    const QRectF dial(kMeter.left() + 3, kMeter.top() + 3, kMeter.width() - 6, 29);
    QLinearGradient face(dial.topLeft(), dial.bottomLeft());
    face.setColorAt(0, on ? QColor(255, 250, 214) : QColor(226, 222, 204));
    face.setColorAt(1, on ? QColor(246, 226, 160) : QColor(196, 192, 176));
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawRect(dial);

    // Arc scale with ticks and a dark red end zone, pivot at the bottom of the dial.
    const QPointF pivot(dial.center().x(), dial.bottom() - 2);
    const qreal radius = 21;
    p.setPen(QPen(QColor(20, 20, 20), 0.7));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: this draws from 40 to 140 degrees
    // counter-clockwise, the span that the ticks cover.
    p.drawArc(QRectF(pivot.x() - radius, pivot.y() - radius, 2 * radius, 2 * radius), 40 * 16,
              100 * 16);
    // Eleven ticks every 10 degrees from 140 down to 40. Ticks 0, 5 and 10 are major (thicker, 5
    // px long instead of 3); ticks 8..10 (60, 50 and 40 degrees) form the red zone at the right
    // end. The y of u is negated because image y grows downward.
    for (int i = 0; i <= 10; ++i) {
        const qreal a = qDegreesToRadians(140.0 - 10.0 * i);
        const QPointF u(qCos(a), -qSin(a));
        p.setPen(QPen(i >= 8 ? QColor(170, 30, 26) : QColor(20, 20, 20), i % 5 ? 0.7 : 1.2));
        p.drawLine(pivot + u * radius, pivot + u * (radius - (i % 5 ? 3 : 5)));
    }
    DrawCentredText(p, QRectF(dial.left(), dial.top() + 12, dial.width(), 9), "В", LetteringFont(8),
                    QColor(30, 30, 30));
    // Off rests at 142 degrees, just left of the scale's start at 140; on points at 72 degrees,
    // 6.8 ticks along and short of the red zone that starts at 60.
    const qreal needle = qDegreesToRadians(on ? 72.0 : 142.0);
    p.setPen(QPen(QColor(16, 16, 16), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(pivot, pivot + QPointF(qCos(needle), -qSin(needle)) * (radius - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(pivot, 2, 2);
    // Glass reflection and the zero-adjust screw below the dial.
    p.setBrush(QColor(255, 255, 255, 50));
    // The reflection is a translucent white band over the top 6 px of the dial, drawn over the
    // needle.
    p.drawRect(QRectF(dial.left(), dial.top(), dial.width(), 6));
    DrawScrew(p, QPointF(kMeter.center().x() + 0.5, kMeter.bottom() - 6.5), 3.2, 0);
}

// Eight rows of slots per column at y 10, 18 ... 66, each 4 px high. The light copy drawn 1 px
// lower first shows only as a highlight under the dark slot's lower edge.
void drawVentSlots(QPainter& p) {
    for (int column : kSlotColumns) {
        for (int row = 0; row < 8; ++row) {
            const QRectF slot(column, 10 + 8 * row, kSlotWidth, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 110));
            p.drawRoundedRect(slot.translated(0, 1), 2, 2);
            p.setBrush(QColor(22, 24, 22));
            p.drawRoundedRect(slot, 2, 2);
        }
    }
}

// The "ВКЛ" label sits above the pivot (y 13..23) and "ОТКЛ" below it (y 66..76). The dark ring,
// the nut and then the lever are drawn in that order, each over the last.
void drawToggle(QPainter& p, bool on) {
    const QFont font = LetteringFont(8);
    const QColor ink(16, 16, 16);
    DrawCentredText(p, QRectF(kTogglePivot.x() - 14, 13, 28, 10), "ВКЛ", font, ink);
    DrawCentredText(p, QRectF(kTogglePivot.x() - 16, 66, 32, 10), "ОТКЛ", font, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 72, 70));
    p.drawEllipse(kTogglePivot, 8.5, 8.5);
    DrawHexNut(p, kTogglePivot, 6.6);
    // On points the lever up, off points it down, straight from the pivot.
    const qreal tipY = on ? kLeverUpTip : kLeverDownTip;
    DrawLever(p, kTogglePivot, QPointF(kTogglePivot.x(), tipY), 1.9, 2.8);
}

}  // namespace

// Grain covers the whole picture before the 2-px bevel. Corner screws sit 8.5 px in from each
// edge; because slot is increased before each use, their slot angles are 57, 94, 131 and 168
// degrees.
QImage DrawPanelTexture(QSize size, const QColor& paint, quint32 seed) {
    // No shading across the panel: control pictures fill their corners with the same paint.
    QImage image = OpaqueImage(size, paint);
    AddMetalGrain(image, Bounds(image), seed, 5, 3);
    QPainter p(&image);
    DrawBevel(p, Bounds(image), paint.lighter(125), paint.darker(170), 2);
    const qreal inset = 8.5;
    const QPointF corners[] = {{inset, inset},
                               {size.width() - inset, inset},
                               {inset, size.height() - inset},
                               {size.width() - inset, size.height() - inset}};
    qreal slot = 20;
    for (const QPointF& corner : corners) DrawScrew(p, corner, 3.6, slot += 37);
    return image;
}

QImage DrawShelf(const QString& legend, bool on, quint32 seed) {
    const QSize size(217, 81);
    QImage image = OpaqueImage(size, kShelfPaint);
    AddMetalGrain(image, Bounds(image), seed, 3, 3);
    QPainter p(&image);
    // A 1-px dark outline, then a light and dark bevel one pixel inside it; antialiasing is
    // switched on only after both, for the parts drawn next.
    DrawBevel(p, Bounds(image), QColor(30, 30, 30), QColor(30, 30, 30));
    DrawBevel(p, Bounds(image).adjusted(1, 1, -1, -1), kShelfPaint.lighter(125),
              kShelfPaint.darker(150));
    p.setRenderHint(QPainter::Antialiasing, true);
    drawEars(p, size);
    drawLegendPlate(p, legend);
    drawMeter(p, on);
    drawVentSlots(p);
    drawToggle(p, on);
    return image;
}

}  // namespace artwork::parts
