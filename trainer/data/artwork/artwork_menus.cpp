// Check-menu backgrounds and highlights, the close buttons and the message window's emblem.
// Menu windows are keyed on pure red: everything red is see-through, so red appears only
// outside the panel, and the panel's outline is drawn without antialiasing (no pinkish rim).
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <vector>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork::parts {
namespace {

using namespace artwork::paint;

const QColor kKey(255, 0, 0);
const QColor kOutline(62, 68, 80);
const QColor kFill(226, 227, 223);
const QColor kBevelLight(255, 255, 255);
const QColor kBevelDark(150, 152, 150);
const QColor kGroove(178, 180, 178);

struct MenuSpec {
    const char* window;
    QSize picture;  // the stored background picture
    QSize control;  // the control that shows it, clipping it
    std::vector<int> stripTops;
};

const std::vector<MenuSpec>& menuSpecs() {
    static const std::vector<MenuSpec> specs = {
        {"Help_main", {299, 206}, {345, 209}, {0, 24, 48, 72, 96, 120, 144, 168}},
        {"UAS_CHECK", {191, 184}, {185, 177}, {1, 24, 48, 72, 96, 120, 144}},
        {"AZPU_CHECK_FORM", {299, 61}, {305, 73}, {1, 26}},
        {"USDK_form", {299, 152}, {313, 169}, {0, 24, 48, 72, 96, 120}},
        {"Memory_write_form", {191, 69}, {193, 81}, {0, 24}},
        {"memory_read_form", {191, 69}, {337, 73}, {0, 24}},
        {"by_test_check_form", {191, 104}, {217, 129}, {0, 24, 48, 72}},
        {"CHECK_RM_FORM", {191, 140}, {209, 145}, {0, 24, 48, 72, 96}},
        {"UOI_CHECK_form", {191, 69}, {185, 57}, {0, 24}},
        {"uuv_check_form", {191, 69}, {193, 65}, {0, 24}},
        {"usdk_check_form", {191, 69}, {185, 57}, {0, 24}},
    };
    return specs;
}

// The narrow menus' pictures are 191 px wide but some are shown through 185-px controls, so
// every narrow panel (and its highlight) is 185 px wide and the rest of the picture is red.
int panelWidth(int pictureWidth) {
    return pictureWidth == 191 ? 185 : pictureWidth;
}

void drawPanel(QPainter& p, const QRect& panel) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kOutline);
    p.setBrush(kFill);
    // An aliased one-pixel pen paints right of and below its line at 1x but is centred at
    // higher scales; half a pixel over, it covers the same pixels there.
    if (DrawingScale() > 1) p.translate(0.5, 0.5);
    p.drawRoundedRect(panel.adjusted(0, 0, -1, -1), 3, 3);
    p.restore();
    const QRect inner = panel.adjusted(1, 1, -2, -2);
    DrawPixelLine(p, {inner.left() + 2, inner.top()}, {inner.right() - 2, inner.top()},
                  kBevelLight);
    DrawPixelLine(p, {inner.left(), inner.top() + 2}, {inner.left(), inner.bottom() - 2},
                  kBevelLight);
    DrawPixelLine(p, {inner.left() + 2, inner.bottom()}, {inner.right() - 2, inner.bottom()},
                  kBevelDark);
    DrawPixelLine(p, {inner.right(), inner.top() + 2}, {inner.right(), inner.bottom() - 2},
                  kBevelDark);
}

}  // namespace

std::vector<std::pair<QString, QSize>> MenuBackgrounds() {
    std::vector<std::pair<QString, QSize>> list;
    for (const MenuSpec& layout : menuSpecs()) list.emplace_back(layout.window, layout.picture);
    return list;
}

QImage DrawMenuBackground(const QString& window) {
    for (const MenuSpec& layout : menuSpecs()) {
        if (window != QLatin1String(layout.window)) continue;
        QImage image = OpaqueImage(layout.picture, kKey);
        QPainter p(&image);
        const QRect panel(0, 0, panelWidth(layout.picture.width()),
                          std::min(layout.picture.height(), layout.control.height()));
        drawPanel(p, panel);
        // Engraved grooves between the item rows.
        for (size_t k = 1; k < layout.stripTops.size(); ++k) {
            const int y = layout.stripTops[k];
            DrawPixelLine(p, {4, y - 1}, {panel.right() - 4, y - 1}, kGroove);
            DrawPixelLine(p, {4, y}, {panel.right() - 4, y}, kBevelLight);
        }
        return image;
    }
    return {};
}

QImage DrawMenuHighlight(int pictureWidth, bool subMenuArrow) {
    const int width = panelWidth(pictureWidth);
    QImage image = OpaqueImage({pictureWidth, 24}, kKey);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, width, 24), kFill);
    DrawPixelLine(p, {0, 0}, {0, 23}, kOutline);
    DrawPixelLine(p, {width - 1, 0}, {width - 1, 23}, kOutline);
    DrawPixelLine(p, {1, 0}, {1, 23}, kBevelLight);
    DrawPixelLine(p, {width - 2, 0}, {width - 2, 23}, kBevelDark);
    const QRect bar(2, 0, width - 4, 24);
    QLinearGradient navy(bar.topLeft(), bar.bottomLeft());
    navy.setColorAt(0, QColor(46, 80, 150));
    navy.setColorAt(0.5, QColor(26, 52, 116));
    navy.setColorAt(1, QColor(14, 32, 82));
    p.fillRect(bar, navy);
    DrawPixelLine(p, bar.topLeft(), bar.topRight(), QColor(96, 128, 192));
    if (subMenuArrow) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 250));
        const qreal x = width - 15;
        p.drawPolygon(QPolygonF({QPointF(x, 7), QPointF(x + 6, 12), QPointF(x, 17)}));
    }
    return image;
}

QImage DrawCloseButton(int side) {
    QImage image = OpaqueImage({side, side}, Qt::black);
    QPainter p(&image);
    QLinearGradient face(0, 0, 0, side);
    face.setColorAt(0, QColor(214, 74, 60));
    face.setColorAt(1, QColor(132, 26, 20));
    p.fillRect(Bounds(image), face);
    DrawBevel(p, Bounds(image), QColor(250, 170, 160), QColor(60, 10, 8));
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal m = side * 0.3;
    p.setPen(QPen(QColor(255, 255, 255), std::max(1.6, side / 8.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m, m), QPointF(side - m, side - m));
    p.drawLine(QPointF(side - m, m), QPointF(m, side - m));
    return image;
}

QImage DrawRadarEmblem() {
    const QSize size(77, 60);
    QImage image = OpaqueImage(size, Qt::black);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(26, 48, 92));
    sky.setColorAt(1, QColor(8, 18, 42));
    p.fillRect(Bounds(image), sky);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Stand and base.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 126, 132));
    p.drawPolygon(QPolygonF({QPointF(24, 52), QPointF(46, 52), QPointF(38, 34), QPointF(32, 34)}));
    p.fillRect(QRectF(14, 52, 42, 4), QColor(150, 156, 160));

    // The dish, tilted up to the right, with its feed arm and horn.
    p.save();
    p.translate(34, 30);
    p.rotate(-35);
    QLinearGradient metal(0, -16, 0, 16);
    metal.setColorAt(0, QColor(240, 242, 244));
    metal.setColorAt(1, QColor(130, 136, 142));
    p.setBrush(metal);
    p.setPen(QPen(QColor(40, 44, 50), 0.8));
    QPainterPath dish;
    dish.moveTo(0, -18);
    dish.quadTo(-12, 0, 0, 18);
    dish.quadTo(-4, 0, 0, -18);
    p.drawPath(dish);
    p.setPen(QPen(QColor(200, 204, 208), 1.2));
    p.drawLine(QPointF(-3, -10), QPointF(12, 0));
    p.drawLine(QPointF(-3, 10), QPointF(12, 0));
    p.setBrush(QColor(230, 190, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12.5, 0), 2.2, 2.2);
    // Waves leaving the feed.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(120, 220, 255, 230 - 60 * i), 1.6));
        const qreal r = 8 + 7 * i;
        p.drawArc(QRectF(12 - r, -r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    p.restore();
    DrawBevel(p, Bounds(image), QColor(90, 110, 150), QColor(0, 0, 0));
    return image;
}

}  // namespace artwork::parts
