// Small drawing helpers shared by the artwork families: colours, deterministic noise, metal
// grain, screws, bevels and lettering. Internal to trainer/data/artwork/.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

namespace artwork::paint {

// The grey-green paint of the console front; control pictures fill their corners with it so
// that they sit on the panel texture without a visible box.
inline const QColor kPanelPaint{140, 153, 142};
// The rack frame behind the power shelves and the shelves' own front plates.
inline const QColor kRackPaint{104, 110, 106};
inline const QColor kShelfPaint{190, 192, 186};

QColor Mix(const QColor& a, const QColor& b, qreal t);

// Pictures are drawn in their 1x coordinates at a drawing scale: 1 for the plain pictures,
// 2 or 3 for the sharp variants of high-density screens. At scale s the image has s times
// the pixels and a device pixel ratio of s, so a painter on it draws in 1x coordinates.
// The scale holds for the drawing thread while a ScaledDrawing lives.
int DrawingScale();
class ScaledDrawing {
public:
    explicit ScaledDrawing(int scale);
    ~ScaledDrawing();
    ScaledDrawing(const ScaledDrawing&) = delete;
    ScaledDrawing& operator=(const ScaledDrawing&) = delete;

private:
    int previous_;
};

// An opaque picture (for the bitmap files) and a fully transparent one (for legends), of a
// 1x size at the drawing scale.
QImage OpaqueImage(QSize size, const QColor& fill);
QImage ClearImage(QSize size);
// The picture's rectangle in 1x coordinates.
QRect Bounds(const QImage& image);

// A horizontal or vertical line of whole pixels from a to b (both included): what an aliased
// one-pixel pen draws at 1x, covering the same pixels at every scale.
void DrawPixelLine(QPainter& p, QPoint a, QPoint b, const QColor& colour);

// xorshift noise: every build writes identical pictures.
class Noise {
public:
    explicit Noise(quint32 seed) : state_(seed ? seed : 0x9e3779b9u) {}
    quint32 next();
    int between(int low, int high);  // inclusive
private:
    quint32 state_;
};

// Adds brushed-metal grain to an opaque picture: each row gets its own brightness offset
// (up to +-streak), each pixel a little noise (up to +-grain). The area is in 1x
// coordinates.
void AddMetalGrain(QImage& image, const QRect& area, quint32 seed, int streak, int grain);

// An opaque picture of the given paint with fine grain, the background of control pictures.
QImage PaintedBackground(QSize size, const QColor& paint, quint32 seed);

// Bold lettering in a Cyrillic sans face installed on every Debian desktop.
QFont LetteringFont(qreal pixelSize, bool bold = true, bool condensed = false);

// Light lines along the top and left edge of r, dark ones along the bottom and right.
void DrawBevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, int width = 1);

// A slotted screw head seen from the front.
void DrawScrew(QPainter& p, QPointF centre, qreal radius, qreal slotDegrees);

// The hexagon nut of a toggle's bushing, with the dark hole the lever comes out of.
void DrawHexNut(QPainter& p, QPointF centre, qreal radius);

// A tapered chrome toggle lever from pivot to tip with a ball end, casting a shadow.
void DrawLever(QPainter& p, QPointF pivot, QPointF tip, qreal halfWidth, qreal ball);

// Text centred in box (both ways).
void DrawCentredText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                     const QColor& colour);

// Width in pixels that text takes in font.
qreal TextWidth(const QFont& font, const QString& text);

}  // namespace artwork::paint
