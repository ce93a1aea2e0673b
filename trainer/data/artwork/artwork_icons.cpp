/*
 * Draws three application icons with QPainter on a 256 x 256 canvas and writes each one under
 * hicolor as PNG at eight theme sizes and as one SVG. Each icon pairs a name with a paint
 * function: writePng scales the painter down to the size asked for, while writeSvg paints the
 * canvas unscaled into an SVG generator. Both write through QSaveFile, so a target is replaced
 * only when the whole write commits. The first failure stops WriteIcons and leaves the files
 * already written.
 */
#include "trainer/data/artwork/artwork_icons.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>
#include <functional>
#include <vector>

namespace artwork {
namespace {

// Every icon is drawn on a 256 x 256 canvas and scaled to the size asked for.
constexpr int kCanvas = 256;

// The console: a grey-green panel with a row of lamps, a row of bit switches and a red key.
void paintTrainer(QPainter& p) {
    p.setPen(QPen(QColor(40, 46, 40), 6));
    QLinearGradient panel(0, 24, 0, 232);
    panel.setColorAt(0, QColor(150, 168, 150));
    panel.setColorAt(1, QColor(92, 110, 94));
    p.setBrush(panel);
    p.drawRoundedRect(QRectF(12, 36, 232, 184), 22, 22);
    p.setPen(QPen(QColor(30, 30, 30), 4));
    // Four lamps spaced 50 apart, centred from x 52 to 202; the third (i == 2) is drawn unlit.
    for (int i = 0; i < 4; ++i) {
        const bool lit = i != 2;
        QRadialGradient glow(QPointF(52 + i * 50, 86), 20);
        glow.setColorAt(0, lit ? QColor(255, 250, 215) : QColor(90, 90, 80));
        glow.setColorAt(1, lit ? QColor(240, 190, 60) : QColor(50, 50, 46));
        p.setBrush(glow);
        p.drawEllipse(QPointF(52 + i * 50, 86), 19, 19);
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(28, 30, 28));
        p.drawRoundedRect(QRectF(36 + i * 50, 130, 32, 24), 6, 6);
        p.setBrush(QColor(225, 228, 225));
        // The levers alternate: odd switches stand up at y 116 above their base, even ones hang
        // down at 140.
        p.drawRoundedRect(QRectF(46 + i * 50, i % 2 ? 116 : 140, 12, 26), 5, 5);
    }
    // A red key on the right and a dark one on the left along the bottom.
    p.setBrush(QColor(200, 34, 30));
    p.drawRoundedRect(QRectF(150, 170, 72, 34), 8, 8);
    p.setBrush(QColor(30, 32, 30));
    p.drawRoundedRect(QRectF(36, 170, 92, 34), 8, 8);
}

// A radar screen: range rings, a sweep and a few echoes.
void paintScreen(QPainter& p, QPointF centre, qreal radius) {
    QRadialGradient glass(centre, radius);
    glass.setColorAt(0, QColor(10, 70, 34));
    glass.setColorAt(1, QColor(4, 30, 14));
    p.setPen(QPen(QColor(24, 28, 30), radius / 12));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 200, 110, 150), radius / 40));
    // Range rings at a third and two thirds of the radius.
    for (qreal r : {radius / 3, 2 * radius / 3}) p.drawEllipse(centre, r, r);
    // A linear fade across the pie, from the beam's edge at 45 degrees to its trail at 105:
    // the SVG icon cannot hold a conical gradient.
    const auto rim = [&](qreal degrees) {
        // The sine is negated because y grows downward on the canvas, so 45 degrees points up and
        // right, matching drawPie's counter-clockwise angles.
        const qreal a = qDegreesToRadians(degrees);
        return centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.7;
    };
    QLinearGradient sweep(rim(45), rim(105));
    sweep.setColorAt(0, QColor(120, 255, 150, 220));
    sweep.setColorAt(1, QColor(120, 255, 150, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sweep);
    // Angles are in sixteenths of a degree: the pie starts at 45 and spans 60, ending at 105,
    // where the gradient reaches alpha 0.
    p.drawPie(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 45 * 16,
              60 * 16);
    p.setBrush(QColor(190, 255, 200));
    for (const QPointF& echo : {QPointF(0.35, -0.45), QPointF(-0.5, 0.2), QPointF(0.15, 0.55)}) {
        // Echo positions are fractions of the radius, so they scale with either screen.
        p.drawEllipse(centre + echo * radius, radius / 14, radius / 14);
    }
}

// KR: the radar screen alone.
void paintServer(QPainter& p) {
    // Radius 112 about the canvas centre leaves a 16-pixel margin.
    paintScreen(p, QPointF(128, 128), 112);
}

// The RM workstation: a radar screen in a monitor on its stand.
void paintScope(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 74, 80));
    // The stand is painted first, so the monitor body, reaching down to y 212, covers its top.
    p.drawRect(QRectF(108, 204, 40, 24));
    p.drawRoundedRect(QRectF(64, 224, 128, 20), 8, 8);
    p.setBrush(QColor(118, 124, 132));
    p.drawRoundedRect(QRectF(12, 8, 232, 204), 20, 20);
    paintScreen(p, QPointF(128, 110), 86);
}

struct Icon {
    const char* name;
    std::function<void(QPainter&)> paint;
};

const std::vector<Icon>& icons() {
    static const std::vector<Icon> list = {
        {"kr1-trainer", paintTrainer}, {"kr1-server", paintServer}, {"kr1-rm-scope", paintScope}};
    return list;
}

// Writes to *error unconditionally, as makeFolder does, so WriteIcons needs a non-null error; it
// always returns false so that a caller can return its result directly.
bool failed(QString* error, const QSaveFile& file) {
    *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

bool writePng(const Icon& icon, int size, const QString& path, QString* error) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Scales the 256 canvas down to the target size: at 16 the factor is 0.0625.
        p.scale(qreal(size) / kCanvas, qreal(size) / kCanvas);
        icon.paint(p);
    }
    QSaveFile file(path);
    // Without commit, QSaveFile discards its temporary and leaves any existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        return failed(error, file);
    }
    return true;
}

bool writeSvg(const Icon& icon, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(error, file);
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(QSize(kCanvas, kCanvas));
    svg.setViewBox(QRect(0, 0, kCanvas, kCanvas));
    svg.setTitle(QString::fromLatin1(icon.name));
    {
        QPainter p(&svg);
        p.setRenderHint(QPainter::Antialiasing, true);
        icon.paint(p);
    }
    // The painter's scope has closed, ending the SVG output before commit; a failed commit reports
    // through failed().
    return file.commit() || failed(error, file);
}

}  // namespace

bool WriteIcons(const QString& dir, QString* error) {
    const QDir root(dir + QStringLiteral("/hicolor"));
    const auto makeFolder = [&](const QString& folder) {
        if (root.mkpath(folder)) return true;
        *error = QStringLiteral("cannot create %1").arg(root.filePath(folder));
        return false;
    };
    // Eight sizes times three icons give 24 PNG files, followed by 3 SVG files.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps/").arg(size);
        if (!makeFolder(folder)) return false;
        for (const Icon& icon : icons()) {
            if (!writePng(icon, size, root.filePath(folder + icon.name + ".png"), error)) {
                return false;
            }
        }
    }
    const QString scalable = QStringLiteral("scalable/apps/");
    if (!makeFolder(scalable)) return false;
    for (const Icon& icon : icons()) {
        if (!writeSvg(icon, root.filePath(scalable + icon.name + ".svg"), error)) return false;
    }
    return true;
}

}  // namespace artwork
