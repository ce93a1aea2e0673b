// Keys, switches, the lever tumbler and the selector knob: square push-buttons in a metal frame
// seen from the front, raised when at rest and pushed in (lit or unlit) when latched.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork::parts {
namespace {

using namespace artwork::paint;

struct KeyLook {
    QColor face;         // cap at rest
    QColor pressedFace;  // cap pushed in, unlit
    QColor litCentre;    // cap pushed in with the backlight on
    QColor litEdge;
    QColor glow;  // light leaking around the cap
};

const KeyLook& lookOf(KeyFamily family) {
    static const KeyLook dark{
        {60, 62, 64}, {36, 37, 39}, {176, 112, 36}, {98, 60, 20}, {255, 178, 72}};
    static const KeyLook light{
        {236, 232, 214}, {192, 188, 172}, {255, 253, 226}, {248, 216, 118}, {255, 236, 150}};
    static const KeyLook reset{{146, 68, 44}, {102, 44, 28}, {}, {}, {}};
    static const KeyLook stop{{206, 40, 34}, {146, 26, 22}, {}, {}, {}};
    switch (family) {
        case KeyFamily::Dark:
            return dark;
        case KeyFamily::Light:
            return light;
        case KeyFamily::Reset:
            return reset;
        case KeyFamily::Stop:
            return stop;
    }
    return dark;
}

// The four sloping sides of a cap, each a trapezoid between the outer rect and the face,
// as deep as the margins say on each side.
void drawCapSides(QPainter& p, const QRectF& cap, const QMarginsF& depth, const QColor& top,
                  const QColor& left, const QColor& bottom, const QColor& right) {
    const QRectF face = cap.marginsRemoved(depth);
    const auto side = [&p](QPointF a, QPointF b, QPointF c, QPointF d, const QColor& colour) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({a, b, c, d}));
    };
    p.setPen(Qt::NoPen);
    side(cap.topLeft(), cap.topRight(), face.topRight(), face.topLeft(), top);
    side(cap.topLeft(), face.topLeft(), face.bottomLeft(), cap.bottomLeft(), left);
    side(cap.bottomLeft(), face.bottomLeft(), face.bottomRight(), cap.bottomRight(), bottom);
    side(cap.topRight(), cap.bottomRight(), face.bottomRight(), face.topRight(), right);
}

void drawFrame(QPainter& p, const QRect& all) {
    QLinearGradient metal(0, 0, 0, all.height());
    metal.setColorAt(0, QColor(128, 132, 130));
    metal.setColorAt(1, QColor(62, 64, 63));
    p.fillRect(all, metal);
    DrawBevel(p, all, QColor(186, 190, 188), QColor(26, 27, 26));
}

// The gap between the frame and the cap: dark, or glowing when the backlight is on.
void drawWell(QPainter& p, const QRect& well, bool lit, const QColor& glow) {
    p.fillRect(well, lit ? glow : QColor(12, 12, 12));
    if (lit) {
        p.setPen(QPen(Mix(glow, Qt::white, 0.5), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(well).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// The cap fills the key almost to its frame, so that a caption near the key's top edge lies
// on the face. Seen slightly from above: a thin top slope, deep bottom and right slopes.
void drawRaisedCap(QPainter& p, const QRectF& cap, const QColor& face) {
    const QMarginsF slopes(1.5, 0.5, 2, 3.5);
    drawCapSides(p, cap, slopes, face.lighter(150), face.lighter(122), face.darker(190),
                 face.darker(150));
    const QRectF top = cap.marginsRemoved(slopes);
    QLinearGradient shade(top.topLeft(), top.bottomLeft());
    shade.setColorAt(0, face.lighter(112));
    shade.setColorAt(1, face.darker(112));
    p.fillRect(top, shade);
    p.fillRect(QRectF(top.left(), top.top(), top.width(), top.height() * 0.35),
               QColor(255, 255, 255, 22));
}

// Pushed in, the cap sinks level with the frame: its slopes all but vanish and the face
// reaches further down, with a shadow along its left edge.
void drawPressedCap(QPainter& p, const QRectF& cap, const QColor& face, bool lit,
                    const KeyLook& look) {
    const QMarginsF slopes(1, 0, 0.5, 1);
    drawCapSides(p, cap, slopes, face.darker(150), face.darker(135), face.lighter(118),
                 face.lighter(110));
    const QRectF top = cap.marginsRemoved(slopes);
    if (lit) {
        QRadialGradient light(top.center(), top.width() * 0.55);
        light.setColorAt(0, look.litCentre);
        light.setColorAt(1, look.litEdge);
        p.fillRect(top, light);
    } else {
        QLinearGradient shade(top.topLeft(), top.bottomLeft());
        shade.setColorAt(0, face.darker(108));
        shade.setColorAt(1, face);
        p.fillRect(top, shade);
    }
}

}  // namespace

QImage DrawKey(KeyFamily family, KeyState state, QSize size) {
    const KeyLook& look = lookOf(family);
    const bool lit = state == KeyState::PressedLit && look.glow.isValid();
    QImage image = OpaqueImage(size, Qt::black);
    QPainter p(&image);
    drawFrame(p, Bounds(image));
    const QRect well = Bounds(image).adjusted(1, 1, -1, -1);
    drawWell(p, well, lit, look.glow);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF cap = QRectF(well).adjusted(0.5, 0.5, -1, -0.5);
    if (state == KeyState::Raised) {
        drawRaisedCap(p, cap, look.face);
    } else {
        drawPressedCap(p, cap.adjusted(0.5, 0.5, 0, 0), lit ? look.litEdge : look.pressedFace, lit,
                       look);
    }
    return image;
}

QImage DrawLeverToggle(bool up) {
    QImage image = OpaqueImage({41, 33}, QColor(172, 176, 174));
    AddMetalGrain(image, Bounds(image), 0x5eed01, 4, 3);
    QPainter p(&image);
    DrawBevel(p, Bounds(image), QColor(230, 232, 230), QColor(40, 42, 41));
    DrawBevel(p, Bounds(image).adjusted(1, 1, -1, -1), QColor(206, 208, 206), QColor(92, 94, 93));
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawScrew(p, {5.5, 16.5}, 2.6, 35);
    DrawScrew(p, {35.5, 16.5}, 2.6, -20);

    const QPointF pivot(20.5, 16.5);
    DrawHexNut(p, pivot, 6.8);
    DrawLever(p, pivot, up ? QPointF(20.5, 4.5) : QPointF(20.5, 28.5), 2.2, 3.2);
    return image;
}

const std::array<SelectorStop, 5>& SelectorStops() {
    // Click areas (17 x 17) and the knob (41 x 41), left and top on the console panel.
    constexpr QPointF kKnobCentre(20 + 20.5, 152 + 20.5);
    const auto stop = [kKnobCentre](qreal left, qreal top, const char* label) {
        return SelectorStop{QPointF(left + 8.5, top + 8.5) - kKnobCentre, label};
    };
    static const std::array<SelectorStop, 5> stops = {
        stop(0, 144, "ОТКЛ"), stop(13, 128, "ОР"), stop(30, 128, "ВР"),
        stop(48, 130, "РР"),  stop(56, 148, ""),
    };
    return stops;
}

void DrawSelectorTicks(QPainter& p, QPointF centre) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(10, 10, 10), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const SelectorStop& stop : SelectorStops()) {
        const QPointF unit = stop.offset / std::hypot(stop.offset.x(), stop.offset.y());
        p.drawLine(centre + unit * 21.5, centre + unit * 26.5);
    }
    p.restore();
}

QImage DrawSelector(int position) {
    QImage image = PaintedBackground({41, 41}, kPanelPaint, 0x5e1ec7);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c(20.5, 20.5);
    DrawSelectorTicks(p, c);

    // Dial ring, knob shadow, knurled knob body.
    QRadialGradient ring(c - QPointF(6, 6), 26);
    ring.setColorAt(0, QColor(96, 98, 98));
    ring.setColorAt(1, QColor(20, 20, 20));
    p.setPen(QPen(QColor(16, 16, 16), 0.8));
    p.setBrush(ring);
    p.drawEllipse(c, 19.2, 19.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(c + QPointF(1.6, 1.8), 15, 15);
    QRadialGradient body(c - QPointF(5, 6), 22);
    body.setColorAt(0, QColor(92, 92, 94));
    body.setColorAt(0.7, QColor(34, 34, 36));
    body.setColorAt(1, QColor(16, 16, 16));
    p.setBrush(body);
    p.drawEllipse(c, 15, 15);
    for (int i = 0; i < 48; ++i) {
        const qreal a = 2 * M_PI * i / 48;
        const QPointF u(qCos(a), qSin(a));
        p.setPen(QPen(i % 2 ? QColor(10, 10, 10) : QColor(110, 110, 112), 0.9));
        p.drawLine(c + u * 13.2, c + u * 14.8);
    }

    // Pointer bar along the chosen stop, with a white index line at its pointing end.
    const QPointF d = SelectorStops()[std::clamp(position, 0, 4)].offset;
    p.translate(c);
    p.rotate(qRadiansToDegrees(std::atan2(d.y(), d.x())));
    QLinearGradient bar(0, -5, 0, 5);
    bar.setColorAt(0, QColor(120, 120, 122));
    bar.setColorAt(0.45, QColor(52, 52, 54));
    bar.setColorAt(1, QColor(14, 14, 14));
    p.setPen(QPen(QColor(8, 8, 8), 0.8));
    p.setBrush(bar);
    QPainterPath pointer;
    pointer.moveTo(-13, -4.2);
    pointer.lineTo(12, -4.2);
    pointer.lineTo(17.5, 0);
    pointer.lineTo(12, 4.2);
    pointer.lineTo(-13, 4.2);
    pointer.arcTo(QRectF(-17.2, -4.2, 8.4, 8.4), 90, 180);
    pointer.closeSubpath();
    p.drawPath(pointer);
    p.setPen(QPen(QColor(250, 250, 244), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 0), QPointF(15.5, 0));
    return image;
}

QImage DrawSignButton(const QString& sign) {
    QImage image = OpaqueImage({33, 33}, QColor(10, 10, 10));
    QPainter p(&image);
    DrawBevel(p, Bounds(image), QColor(90, 90, 90), QColor(0, 0, 0));
    DrawBevel(p, Bounds(image).adjusted(1, 1, -1, -1), QColor(44, 44, 44), QColor(4, 4, 4));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    DrawCentredText(p, QRectF(0, 0, 33, 33), sign, LetteringFont(24), QColor(232, 30, 30));
    return image;
}

}  // namespace artwork::parts
