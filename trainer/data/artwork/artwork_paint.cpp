/*
 * Shared painting helpers for the artwork pictures. Every image is created at the current thread's
 * drawing scale, with a matching device pixel ratio, so callers draw in 1x coordinates at any
 * scale. A ScaledDrawing sets that scale for its lifetime and restores the previous one when
 * destroyed. Noise, a small xorshift generator, drives the brushed-metal grain that
 * PaintedBackground lays over a flat opaque fill. The remaining functions draw bevels, screws,
 * nuts, levers and text; most of them save and restore the painter state around their work.
 */
#include "trainer/data/artwork/artwork_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>

namespace artwork::paint {

// Linear blend of each channel, alpha included. t = 0 gives a and t = 1 gives b. For example, reds
// 100 and 200 at t = 0.25 give 125.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    const auto blend = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(blend(a.red(), b.red()), blend(a.green(), b.green()), blend(a.blue(), b.blue()),
                  blend(a.alpha(), b.alpha()));
}

namespace {
// Kept per thread, so setting the scale in one thread never changes pictures drawn in another; the
// default is 1.
thread_local int currentScale = 1;

// The image holds size × scale device pixels but reports the logical size. At scale 2, a 17×17
// request gives 34×34 pixels that painters still address as 17×17.
QImage scaledImage(QSize size, QImage::Format format) {
    QImage image(size * currentScale, format);
    image.setDevicePixelRatio(currentScale);
    return image;
}
}  // namespace

int DrawingScale() {
    return currentScale;
}

// Scales below 1 become 1. Nested objects restore the scales in reverse order, and each must be
// destroyed on the thread that created it.
ScaledDrawing::ScaledDrawing(int scale) : previous_(currentScale) {
    currentScale = std::max(1, scale);
}

ScaledDrawing::~ScaledDrawing() {
    currentScale = previous_;
}

// RGB32 has no alpha channel, so these pictures are always opaque.
QImage OpaqueImage(QSize size, const QColor& fill) {
    QImage image = scaledImage(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QImage ClearImage(QSize size) {
    QImage image = scaledImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Logical bounds. A 34×34 image at ratio 2 gives (0, 0, 17, 17).
QRect Bounds(const QImage& image) {
    return QRect(QPoint(0, 0), image.deviceIndependentSize().toSize());
}

// A filled rectangle instead of a pen stroke, covering a through b inclusive in either order. (4,
// 9)–(10, 9) fills 7 logical pixels, or 7×scale device pixels.
void DrawPixelLine(QPainter& p, QPoint a, QPoint b, const QColor& colour) {
    p.fillRect(QRect(a, b).normalized(), colour);
}

// Xorshift with shifts 13, 17 and 5. A state of zero stays zero, giving all zeros.
quint32 Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Inclusive range, so between(-2, 2) yields one of 5 values. It needs high ≥ low.
int Noise::between(int low, int high) {
    return low + int(next() % quint32(high - low + 1));
}

void AddMetalGrain(QImage& image, const QRect& area, quint32 seed, int streak, int grain) {
    // The grain is drawn per 1x pixel, each value covering its block of scale x scale pixels:
    // the same metal at every scale, for the cost of the 1x picture's noise.
    Noise noise(seed);
    // Loops run over logical pixels. Each random value is written to a scale × scale block of
    // device pixels.
    const int scale = qRound(image.devicePixelRatio());
    const QRect box = area.intersected(Bounds(image));
    int rowOffset = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        // Rows drift slowly with an occasional sharper scratch, as brushing leaves them.
        rowOffset = (rowOffset * 2 + noise.between(-streak, streak)) / 3;
        // About one row in 41 gets an extra scratch offset.
        const int scratch = noise.between(0, 40) == 0 ? noise.between(-streak, streak) : 0;
        // Assumes 32-bit pixels, which both image makers here produce.
        auto* first = reinterpret_cast<QRgb*>(image.scanLine(y * scale));
        const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
        for (int x = box.left(); x <= box.right(); ++x) {
            const int d = rowOffset + scratch + noise.between(-grain, grain);
            for (int dy = 0; dy < scale; ++dy) {
                QRgb* block = first + dy * stride + x * scale;
                for (int dx = 0; dx < scale; ++dx) {
                    const QRgb c = block[dx];
                    // Colour channels are clamped to 0..255; alpha is left untouched.
                    block[dx] = qRgba(std::clamp(qRed(c) + d, 0, 255),
                                      std::clamp(qGreen(c) + d, 0, 255),
                                      std::clamp(qBlue(c) + d, 0, 255), qAlpha(c));
                }
            }
        }
    }
}

QImage PaintedBackground(QSize size, const QColor& paint, quint32 seed) {
    QImage image = OpaqueImage(size, paint);
    AddMetalGrain(image, Bounds(image), seed, 2, 3);
    return image;
}

QFont LetteringFont(qreal pixelSize, bool bold, bool condensed) {
    QFont font(condensed ? QStringLiteral("DejaVu Sans Condensed") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

// Draws width rings, each one pixel further in. Light covers top and left; dark starts one pixel
// later on bottom and right, so the corners go to the light edge.
void DrawBevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, int width) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        DrawPixelLine(p, e.topLeft(), e.topRight(), light);
        DrawPixelLine(p, e.topLeft(), e.bottomLeft(), light);
        DrawPixelLine(p, e.bottomLeft() + QPoint(1, 0), e.bottomRight(), dark);
        DrawPixelLine(p, e.topRight() + QPoint(0, 1), e.bottomRight(), dark);
    }
    p.restore();
}

// Layers: offset shadow, a head lit from the upper left, then a slot rotated by slotDegrees with a
// faint highlight just below it. The translation and rotation are undone by restore.
void DrawScrew(QPainter& p, QPointF centre, qreal radius, qreal slotDegrees) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));  // shadow of the head on the panel
    p.drawEllipse(centre + QPointF(0.6, 0.8), radius + 0.6, radius + 0.6);
    QRadialGradient head(centre - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    head.setColorAt(0, QColor(228, 230, 228));
    head.setColorAt(0.6, QColor(150, 152, 150));
    head.setColorAt(1, QColor(80, 82, 80));
    p.setBrush(head);
    p.setPen(QPen(QColor(60, 62, 60), 0.6));
    p.drawEllipse(centre, radius, radius);
    p.translate(centre);
    p.rotate(slotDegrees);
    const qreal half = radius * 0.8;
    p.setPen(
        QPen(QColor(40, 40, 40), std::max<qreal>(0.9, radius * 0.35), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(-half, 0), QPointF(half, 0));
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.6));
    p.drawLine(QPointF(-half, radius * 0.25), QPointF(half, radius * 0.25));
    p.restore();
}

// Vertices lie at 30° + 60° steps, so points are at top and bottom and the flat sides are left and
// right. The dark hole is 0.53 of the radius.
void DrawHexNut(QPainter& p, QPointF centre, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(30.0 + 60.0 * i);
        hexagon << centre + QPointF(radius * qCos(a), radius * qSin(a));
    }
    QLinearGradient nut(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    nut.setColorAt(0, QColor(226, 228, 226));
    nut.setColorAt(1, QColor(96, 98, 97));
    p.setPen(QPen(QColor(50, 52, 51), 0.8));
    p.setBrush(nut);
    p.drawPolygon(hexagon);
    p.setBrush(QColor(36, 36, 36));
    p.drawEllipse(centre, radius * 0.53, radius * 0.53);
    p.restore();
}

// The shank tapers to 0.7 of halfWidth, offset along x only. It is merged with the ball into one
// simplified path, so the offset shadow and the chrome body each fill once without darker
// overlaps.
void DrawLever(QPainter& p, QPointF pivot, QPointF tip, qreal halfWidth, qreal ball) {
    const auto outline = [&](QPointF offset) {
        QPainterPath path;
        path.moveTo(pivot + offset + QPointF(-halfWidth, 0));
        path.lineTo(tip + offset + QPointF(-halfWidth * 0.7, 0));
        path.lineTo(tip + offset + QPointF(halfWidth * 0.7, 0));
        path.lineTo(pivot + offset + QPointF(halfWidth, 0));
        path.closeSubpath();
        path.addEllipse(tip + offset, ball, ball);
        return path.simplified();
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawPath(outline({ball * 0.6, ball * 0.45}));
    QLinearGradient chrome(pivot.x() - ball, 0, pivot.x() + ball, 0);
    chrome.setColorAt(0, QColor(120, 122, 124));
    chrome.setColorAt(0.4, QColor(250, 250, 250));
    chrome.setColorAt(1, QColor(96, 98, 100));
    p.setBrush(chrome);
    p.setPen(QPen(QColor(60, 62, 64), 0.6));
    p.drawPath(outline({0, 0}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(tip + QPointF(-ball * 0.3, -ball * 0.3), ball * 0.32, ball * 0.32);
    p.restore();
}

// The font and pen are set inside save/restore, so the caller's painter state is unchanged.
void DrawCentredText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                     const QColor& colour) {
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// Advance width in logical pixels, used for centring and for gaps in bracket lines.
qreal TextWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

}  // namespace artwork::paint
