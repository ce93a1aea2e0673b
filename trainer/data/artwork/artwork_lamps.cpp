// Signal lamps: a glass lens in a chrome bezel, dark or glowing at three strengths.
#include <QRadialGradient>
#include <array>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork::parts {
namespace {

using namespace artwork::paint;

// Look of one lens state. The glass keeps the core colour out to coreSize (a fraction of the
// gradient radius) and then fades to the edge colour. A glow of 0 draws no halo and gives a
// brighter highlight.
struct LensLook {
    QColor core;  // centre of the lens
    QColor edge;  // rim of the lens
    qreal coreSize;
    int glow;  // alpha of the light thrown onto the bezel
};

// Used for any level of 0 or below, whatever the colour.
const LensLook kDarkLens{{150, 142, 118}, {58, 54, 44}, 0.15, 0};

// Levels 1 to 3 of each colour: soft, middle, sharp.
const std::array<LensLook, 3> kWhiteLevels = {{
    {{206, 170, 108}, {104, 78, 38}, 0.20, 0},
    {{255, 236, 168}, {214, 160, 64}, 0.40, 70},
    {{255, 255, 248}, {255, 232, 142}, 0.65, 170},
}};
const std::array<LensLook, 3> kGreenLevels = {{
    {{140, 196, 126}, {36, 90, 36}, 0.20, 0},
    {{200, 255, 184}, {58, 166, 58}, 0.40, 70},
    {{248, 255, 244}, {124, 240, 114}, 0.65, 170},
}};

// Layers are painted in order, each over the last: drop shadow, chrome bezel, a dark seat 0.9 px
// wider than the lens, the glass, an optional halo, then the highlight.
void drawLampAt(QPainter& p, QPointF c, qreal bezel, qreal lens, const LensLook& look) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(c + QPointF(0.6, 0.8), bezel, bezel);
    QLinearGradient chrome(c - QPointF(bezel, bezel), c + QPointF(bezel, bezel));
    chrome.setColorAt(0, QColor(236, 238, 236));
    chrome.setColorAt(0.5, QColor(150, 152, 150));
    chrome.setColorAt(1, QColor(60, 62, 61));
    p.setPen(QPen(QColor(40, 42, 41), 0.7));
    p.setBrush(chrome);
    p.drawEllipse(c, bezel, bezel);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 28));
    p.drawEllipse(c, lens + 0.9, lens + 0.9);

    // The gradient centre sits up and left of the lens centre, with a radius of 1.05 lens. The
    // edge colour is therefore reached just beyond the rim, and the glass looks lit from the upper
    // left.
    QRadialGradient glass(c - QPointF(lens * 0.15, lens * 0.15), lens * 1.05);
    glass.setColorAt(0, look.core);
    glass.setColorAt(look.coreSize, look.core);
    glass.setColorAt(1, look.edge);
    p.setBrush(glass);
    p.drawEllipse(c, lens, lens);

    if (look.glow > 0) {
        // Light spilling over the bezel.
        QRadialGradient halo(c, bezel + 0.5);
        QColor warm = look.edge;
        warm.setAlpha(look.glow);
        // Full glow starts at the lens rim and fades to nothing at the halo's edge. For DrawLamp,
        // 5.6 / (8.0 + 0.5) ≈ 0.66.
        halo.setColorAt(lens / (bezel + 0.5), warm);
        warm.setAlpha(0);
        halo.setColorAt(1, warm);
        p.setBrush(halo);
        p.drawEllipse(c, bezel + 0.5, bezel + 0.5);
    }
    p.setBrush(QColor(255, 255, 255, look.glow > 0 ? 110 : 170));
    p.drawEllipse(c + QPointF(-lens * 0.38, -lens * 0.42), lens * 0.3, lens * 0.2);
}

}  // namespace

QImage DrawLamp(LampColour colour, int level) {
    QImage image = PaintedBackground({17, 17}, kPanelPaint, 0x1a3b);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto& levels = colour == LampColour::Green ? kGreenLevels : kWhiteLevels;
    // Levels 1 to 3 pick entries 0 to 2. Anything above 3 uses the sharpest entry, so level 5
    // gives index 2.
    const LensLook& look = level <= 0 ? kDarkLens : levels[std::min(level, 3) - 1];
    // Centred in the 17 px picture, so the 8.0 bezel reaches the picture edges.
    drawLampAt(p, {8.5, 8.5}, 8.0, 5.6, look);
    return image;
}

QImage DrawShelfIndicator() {
    QImage image = PaintedBackground({15, 15}, kShelfPaint, 0x1d1c);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Always drawn at the sharpest green level.
    drawLampAt(p, {7.5, 7.5}, 7.0, 4.8, kGreenLevels[2]);
    return image;
}

}  // namespace artwork::parts
