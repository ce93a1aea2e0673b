/*
 * Draws a radar-style scope face for a Scene, and turns mouse, wheel and menu input into view
 * changes and signals. Painting has two passes. A cached static layer holds the disc, azimuth
 * marks, rings, zones, lines, test pattern and points; it is rebuilt only when staticDirty_ is set
 * or the size or pixel ratio changes. A dynamic pass is drawn over it on every paint: sweep and
 * trail, echoes, targets, answers, edge arrows, measuring aids and drag feedback. Each rebuild
 * also refills a per-pixel bearing table, which drawSweep uses to tint the layer's pixels into the
 * trail. A coarse timer repaints just the sweep's area while the scene reports a sweep and the
 * view is not stale.
 */
#include "rm/scope/scope_view.h"

#include <QConicalGradient>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>
#include <cmath>

#include "rm/scope/target_text.h"

namespace rm {

// Day: the phosphor greens, dim for the grid and bright for what KR reports. Night: dark reds
// for the grid and dark greens for the data, bright enough to read on a dimmed face.
struct ScopeColours {
    // kDay and kNight list their values in this member order, so a new colour must go into both
    // initialisers at the same place.
    QColor background, discInner, discOuter, grid, gridText, point, zone, test, sweep, target,
        echo, carriedOut, refused, measure, hook;
    // Indexed by LineStyle::colour, which kLineStyles keeps between 0 and 2.
    std::array<QColor, 3> lines;
};

namespace {

const ScopeColours kDay{
    QColor(3, 8, 4),      QColor(8, 26, 10),    QColor(4, 14, 6),     QColor(46, 120, 58),
    QColor(110, 190, 120), QColor(170, 235, 170), QColor(90, 210, 230), QColor(230, 225, 120),
    QColor(140, 255, 150), QColor(225, 255, 205), QColor(110, 255, 120), QColor(120, 255, 140),
    QColor(255, 120, 80), QColor(255, 200, 90),  QColor(255, 240, 120),
    {QColor(70, 200, 90), QColor(150, 200, 80), QColor(80, 180, 170)}};
const ScopeColours kNight{
    QColor(0, 0, 0),      QColor(12, 3, 2),     QColor(6, 1, 1),      QColor(110, 26, 18),
    QColor(170, 48, 34),  QColor(150, 60, 40),  QColor(40, 140, 70),  QColor(150, 100, 24),
    QColor(60, 150, 60),  QColor(110, 220, 110), QColor(50, 190, 70),  QColor(60, 190, 70),
    QColor(200, 50, 30),  QColor(200, 80, 40),  QColor(220, 150, 40),
    {QColor(40, 130, 55), QColor(120, 60, 30), QColor(50, 110, 70)}};

// How each of the eight line types is drawn: its dash pattern and which of the palette's
// three line colours; lighting makes a line brighter and wider.
struct LineStyle {
    Qt::PenStyle pen;
    int colour;
};
// drawStaticLayer clamps a line's type to 0..7 before indexing, so any type outside that range
// takes the first or last style.
const LineStyle kLineStyles[8] = {
    {Qt::SolidLine, 0}, {Qt::DashLine, 0}, {Qt::DotLine, 0},  {Qt::DashDotLine, 0},
    {Qt::SolidLine, 1}, {Qt::DashLine, 1}, {Qt::SolidLine, 2}, {Qt::DashDotDotLine, 2},
};

constexpr double kMargin = 28;        // room for the azimuth labels
constexpr double kTrailDegrees = 45;  // the sweep's fading trail
constexpr double kPickPixels = 9;     // how near the mouse must be to pick something
constexpr double kDragPixels = 4;     // below this a press and release are a click

double Radians(double degrees) {
    return degrees * M_PI / 180;
}

// Qt's angles run counter-clockwise from three o'clock; azimuths clockwise from the top.
double QtAngle(double azimuth) {
    // For example, azimuth 0 (north) becomes Qt angle 90 and azimuth 90 (east) becomes 0, so a
    // clockwise sweep needs a negative Qt span.
    return 90 - azimuth;
}

// Base brightness of an echo by its age class; any age not listed gets 0.7. drawDynamic multiplies
// this by a fade that depends on the time since the echo was last sent.
double EchoStrength(EchoAge age) {
    switch (age) {
        case EchoAge::Young:
            return 1.0;
        case EchoAge::Four:
            return 0.8;
        case EchoAge::FiveSix:
            return 0.62;
        case EchoAge::Seven:
            return 0.45;
        default:
            return 0.7;
    }
}

// The kind code chooses the target's outline, centred on 0 with half-size s.
QPainterPath TargetSymbol(int kindCode, double s) {
    QPainterPath path;
    // Screen y runs downwards, so the triangle of code 3 has its apex up (-1.2 s) and that of code
    // 5 points down.
    switch (kindCode) {
        case 2:
            path.addRect(-s, -s, 2 * s, 2 * s);
            break;
        case 3:
            path.moveTo(0, -s * 1.2);
            path.lineTo(s * 1.1, s * 0.8);
            path.lineTo(-s * 1.1, s * 0.8);
            path.closeSubpath();
            break;
        case 4:
            path.moveTo(0, -s * 1.3);
            path.lineTo(s * 1.3, 0);
            path.lineTo(0, s * 1.3);
            path.lineTo(-s * 1.3, 0);
            path.closeSubpath();
            break;
        case 5:
            path.moveTo(0, s * 1.2);
            path.lineTo(s * 1.1, -s * 0.8);
            path.lineTo(-s * 1.1, -s * 0.8);
            path.closeSubpath();
            break;
        case 6:
            path.addEllipse(QPointF(0, 0), s, s);
            path.moveTo(-s, 0);
            path.lineTo(s, 0);
            path.moveTo(0, -s);
            path.lineTo(0, s);
            break;
        case 7:
            // Five corners 144 degrees apart, starting straight up at -90: visiting every second
            // vertex of a pentagon traces a five-pointed star.
            for (int i = 0; i < 5; ++i) {
                const double a = Radians(-90 + i * 144);
                const QPointF corner(std::cos(a) * s * 1.3, std::sin(a) * s * 1.3);
                i == 0 ? path.moveTo(corner) : path.lineTo(corner);
            }
            path.closeSubpath();
            break;
        default:
            // Code 1 and any unknown code fall through to a plain circle.
            path.addEllipse(QPointF(0, 0), s, s);
    }
    return path;
}

// Speed class 1.6, 3.2, 6.4 (codes 1, 2, 4) as one, two or three bars left of the symbol.
int SpeedBars(int speedCode) {
    // These are thresholds, not exact matches: code 3 gives two bars, 5 gives three, and 0 or less
    // gives none.
    return speedCode >= 4 ? 3 : speedCode >= 2 ? 2 : speedCode >= 1 ? 1 : 0;
}

// The sector from azimuth a1 clockwise to a2 between two radii, as a path (the whole ring
// when a1 == a2).
QPainterPath SectorPath(QPointF centre, double r1, double r2, double a1, double a2) {
    // The difference is normalized, so 350 to 20 is a 30 degree span clockwise; equal azimuths
    // give 0, which is taken as the full ring.
    double span = NormalizedAzimuth(a2 - a1);
    if (span == 0) span = 360;
    const QRectF outer(centre.x() - r2, centre.y() - r2, 2 * r2, 2 * r2);
    const QRectF inner(centre.x() - r1, centre.y() - r1, 2 * r1, 2 * r1);
    QPainterPath path;
    path.arcMoveTo(outer, QtAngle(a1));
    // The span is negative because Qt arcs run counter-clockwise while the sector runs clockwise
    // in azimuth.
    path.arcTo(outer, QtAngle(a1), -span);
    if (r1 > 0) {
        // Returns along the inner radius from the end angle back to the start, giving a ring
        // segment; with r1 of zero the path runs to the centre instead and gives a pie slice.
        path.arcTo(inner, QtAngle(a1) - span, span);
    } else {
        path.lineTo(centre);
    }
    path.closeSubpath();
    return path;
}

// A transparent square sprite of half-size `half` at `dpr`, drawn by `draw` around its centre.
QPixmap Sprite(int half, qreal dpr, const std::function<void(QPainter&, QPointF)>& draw) {
    // The backing store is sized in device pixels while drawing uses logical ones, so the sprite
    // stays sharp at any pixel ratio.
    QPixmap sprite(QSize(2 * half, 2 * half) * dpr);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    draw(p, QPointF(half, half));
    return sprite;
}

}  // namespace


// clock_ supplies the time in milliseconds for the sweep position and all fades. Mouse tracking
// makes mouseMoveEvent run with no button held, which feeds the cursor readout. The opaque-paint
// attribute relies on paintScope covering the whole widget with the static layer.
ScopeView::ScopeView(const Scene& scene, std::function<qint64()> clock, QWidget* parent)
    : QWidget(parent), scene_(scene), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("scope"));
    setMinimumSize(320, 320);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    frames_.setInterval(kFrameMs);
    frames_.setTimerType(Qt::CoarseTimer);
    connect(&frames_, &QTimer::timeout, this, &ScopeView::nextSweepFrame);
}

const ScopeColours& ScopeView::colours() const {
    return palette_ == ScopePalette::Night ? kNight : kDay;
}

// Lays the face out first so its centre and radius match the current size. A range at or below
// zero, as stored when none is remembered, changes nothing.
void ScopeView::setRange(double range) {
    if (range <= 0) return;
    layout(rect());
    view_.zoomAbout(view_.faceCentre(), range);
    viewMoved();
}

void ScopeView::setCentre(double x, double y) {
    view_.setCentre(x, y);
    viewMoved();
}

void ScopeView::zoomAbout(QPointF anchor, int steps) {
    layout(rect());
    view_.zoomAbout(anchor, steps);
    viewMoved();
}

void ScopeView::zoomAtCursor(int steps) {
    // Zooms about the mouse only when it is over the widget and on the face; otherwise it zooms
    // about the face centre.
    const QPointF cursor = mapFromGlobal(QCursor::pos());
    zoomAbout(view_.onFace(cursor, 0) && underMouse() ? cursor : view_.faceCentre(), steps);
}

void ScopeView::panSteps(int right, int up) {
    layout(rect());
    // One step is an eighth of the face radius in pixels; a radius of 200 moves 25 pixels per
    // step.
    view_.panPixels(QPointF(-right, up) * (view_.radius() / 8));  // the picture the other way
    viewMoved();
}

void ScopeView::centreOnStation() {
    setCentre(0, 0);
}

// Any change of scale or centre moves the rings, zones and lines baked into the static layer, so
// that layer must be redrawn.
void ScopeView::viewMoved() {
    staticDirty_ = true;
    update();
    Q_EMIT viewChanged();
}

void ScopeView::setPalette(ScopePalette palette) {
    if (palette == palette_) return;
    palette_ = palette;
    // Sprites bake in the palette's colours, so they are dropped here and rebuilt on next use.
    for (QPixmap& sprite : echoSprites_) sprite = QPixmap();
    trackDot_ = QPixmap();
    staticDirty_ = true;
    update();
}

void ScopeView::setTrailSeconds(int seconds) {
    // Negative values become 0, which shows no track dots.
    trailSeconds_ = std::clamp(seconds, 0, kMaxTrailSeconds);
    update();
}

void ScopeView::setStale(const QString& text, qint64 sinceMs) {
    if (text == staleText_) return;
    const bool was = stale();
    staleText_ = text;
    // The time is taken only when the view was not stale before this call. Later text changes keep
    // the original moment, so the frozen sweep stays where it stopped.
    if (!was) staleSinceMs_ = sinceMs;
    // Passing kNothing leaves the static layer alone but re-decides whether the frame timer runs,
    // now that stale() may have changed.
    sceneChanged(Scene::kNothing);
    update();
}

qint64 ScopeView::sweepClock() const {
    // While stale, the sweep is drawn at the moment it went stale, so it stays frozen in place.
    return stale() ? staleSinceMs_ : clock_();
}

void ScopeView::setDataBlocks(bool on) {
    blocks_ = on;
    // A new global setting clears every per-target exception.
    blockToggled_.clear();
    update();
    Q_EMIT dataBlocksChanged();
}

void ScopeView::toggleDataBlock(int number) {
    if (!blockToggled_.erase(number)) blockToggled_.insert(number);
    update();
    Q_EMIT dataBlocksChanged();
}

bool ScopeView::dataBlockShown(int number) const {
    // blockToggled_ holds the exceptions to the global setting. With blocks on, a toggled target
    // hides its block; with blocks off, a toggled target shows its block.
    return blocks_ != bool(blockToggled_.count(number));
}

void ScopeView::setHooked(int number) {
    // A number with no target becomes 0, so the hook never names a target the scene lacks.
    if (number != 0 && !scene_.targets().count(number)) number = 0;
    if (number == hooked_) return;
    hooked_ = number;
    update();
    Q_EMIT hookedChanged(hooked_);
}

// Steps through targets in the container's order, wrapping at either end. With nothing hooked, or
// a number that has vanished, forward starts at the first target and backward at the last.
void ScopeView::hookNext(int direction) {
    const auto& targets = scene_.targets();
    if (targets.empty()) return setHooked(0);
    auto it = targets.find(hooked_);
    if (it == targets.end()) {
        it = direction > 0 ? targets.begin() : std::prev(targets.end());
    } else if (direction > 0) {
        it = std::next(it) == targets.end() ? targets.begin() : std::next(it);
    } else {
        it = it == targets.begin() ? std::prev(targets.end()) : std::prev(it);
    }
    setHooked(it->first);
}

void ScopeView::setBearingLine(std::optional<double> azimuth) {
    ebl_ = azimuth ? std::optional<double>(NormalizedAzimuth(*azimuth)) : std::nullopt;
    update();
}

void ScopeView::setRangeRing(std::optional<double> distance) {
    // Clamped to 0..kMaxViewRange, the same reach drawRings covers.
    vrr_ = distance ? std::optional<double>(std::clamp(*distance, 0.0, kMaxViewRange))
                    : std::nullopt;
    update();
}

void ScopeView::turnBearingLine(double degrees) {
    // With no bearing line yet, turning starts from north.
    setBearingLine(ebl_.value_or(0) + degrees);
}

void ScopeView::growRangeRing(int steps) {
    // With no ring yet, it starts at half the view range. Each step is a tenth of the ring
    // spacing, so a ring step of 10 moves the ring 1 unit.
    setRangeRing(vrr_.value_or(view_.range() / 2) + steps * view_.ringStep() / 10);
}

QStringList ScopeView::readout() const {
    QStringList lines;
    const auto polar = [](double bearing, double range) {
        return QStringLiteral("%1° %2").arg(bearing, 5, 'f', 1).arg(range, 0, 'f', 1);
    };
    // At most four lines result, which is what readoutRect's four 15-pixel rows hold.
    if (ebl_) lines << tr("EBL %1°").arg(*ebl_, 5, 'f', 1);
    if (vrr_) lines << tr("VRR %1").arg(*vrr_, 0, 'f', 1);
    if (cursor_) {
        const Position at = fromScreen(*cursor_);
        lines << tr("cursor %1").arg(polar(at.azimuth, at.distance));
        // Adds the bearing and range from the cursor to the hooked target, when the hooked number
        // is found among the targets.
        if (const auto t = scene_.targets().find(hooked_); t != scene_.targets().end()) {
            const BearingRange br = BearingRangeBetween(at.x, at.y, t->second.at.x, t->second.at.y);
            lines << tr("to target %1: %2").arg(hooked_).arg(polar(br.bearing, br.range));
        }
    }
    return lines;
}

void ScopeView::sceneChanged(unsigned changes) {
    // Only these changes alter what the static layer shows; targets, echoes and the sweep are
    // redrawn on every paint anyway.
    if (changes & (Scene::kMapChanged | Scene::kZonesChanged | Scene::kTestChanged)) {
        staticDirty_ = true;
    }
    if ((changes & Scene::kTargetsChanged) && hooked_ && !scene_.targets().count(hooked_)) {
        setHooked(0);
    }
    // sweepAzimuth(0) is asked only whether a sweep exists. The frame timer runs just while one
    // exists and the view is not stale.
    const bool sweeping = scene_.sweepAzimuth(0).has_value() && !stale();
    if (sweeping && !frames_.isActive()) frames_.start();
    if (!sweeping) frames_.stop();
    // A change that is only sweep or status needs no full repaint, because the frame timer
    // repaints the sweep's area.
    if (changes & ~unsigned(Scene::kSweepChanged | Scene::kStatusChanged)) update();
}

// Between frames only the sweep and its trail move: the area they covered and cover now.
void ScopeView::nextSweepFrame() {
    const QRect now = sweepArea(clock_());
    // With no sweep the area is empty, and lastSweepArea_ keeps its old value.
    if (now.isEmpty()) return;
    // The previous frame's area is included so that the old line and trail are painted over.
    update(now.united(lastSweepArea_));  // one rectangle: a simple clip for the frame
    lastSweepArea_ = now;
}

QRect ScopeView::sweepArea(qint64 nowMs) const {
    const auto azimuth = scene_.sweepAzimuth(nowMs);
    if (!azimuth) return {};
    const double reach = view_.farthestFacePixels();
    QRectF area(view_.station(), QSizeF(0, 0));
    // Samples rays every 5 degrees, from 3 degrees beyond the trail's end up to 1 degree past the
    // line, each reaching the farthest face pixel. The final sample is capped at azimuth + 1 so
    // the union always includes the line's leading side.
    for (double a = *azimuth - kTrailDegrees - 3;; a += 5) {
        area |= QRectF(view_.station(), view_.fromStation(std::min(a, *azimuth + 1), reach))
                    .normalized();
        if (a >= *azimuth + 1) break;
    }
    const double r = view_.radius() + 2;
    const QRectF face(view_.faceCentre() - QPointF(r, r), QSizeF(2 * r, 2 * r));
    // The result is cut to the face plus 2 pixels, then grown 3 pixels on each side.
    return area.intersected(face).toAlignedRect().adjusted(-3, -3, 3, 3);
}

void ScopeView::layout(const QRect& rect) {
    // The radius leaves kMargin for the labels and is never below 10; an 800x600 widget gets 600/2
    // - 28 = 272.
    view_.setFace(QRectF(rect).center(),
                  std::max(10.0, std::min(rect.width(), rect.height()) / 2.0 - kMargin));
}

void ScopeView::resizeEvent(QResizeEvent*) {
    staticDirty_ = true;
    layout(rect());
}

void ScopeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintScope(p, rect());
}

void ScopeView::paintScope(QPainter& p, const QRect& rect) {
    layout(rect);
    const qreal dpr = p.device()->devicePixelRatioF();
    // The layer is rebuilt when marked dirty, or when its size or pixel ratio no longer matches;
    // moving to a 2x screen doubles the image's pixel size.
    if (staticDirty_ || staticLayer_.size() != rect.size() * dpr ||
        staticLayer_.devicePixelRatio() != dpr) {
        staticLayer_ = QImage(rect.size() * dpr, QImage::Format_RGB32);
        staticLayer_.setDevicePixelRatio(dpr);
        {
            QPainter layer(&staticLayer_);
            // The layer's origin is rect's top-left, so the view's widget coordinates are shifted
            // onto it.
            layer.translate(-rect.topLeft());
            drawStaticLayer(layer);
        }
        // The bearing table is sized from the new layer and must follow every rebuild; drawSweep
        // checks that the sizes match before reading it.
        mapBearings(dpr);
        staticDirty_ = false;
    }
    p.drawImage(rect.topLeft(), staticLayer_);
    p.setRenderHint(QPainter::Antialiasing);
    drawDynamic(p, clock_());
    if (stale()) drawStale(p);
    drawReadout(p);
}

void ScopeView::drawStaticLayer(QPainter& p) const {
    const ScopeColours& c = colours();
    const QPointF face = view_.faceCentre();
    const double radius = view_.radius();
    // Fills a rectangle twice the widget's size around the face centre, which covers the whole
    // layer wherever that centre lies in the widget.
    p.fillRect(QRectF(face.x() - width(), face.y() - height(), 2 * width(), 2 * height()),
               c.background);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(face, radius);
    disc.setColorAt(0, c.discInner);
    disc.setColorAt(1, c.discOuter);
    p.setPen(QPen(c.grid, 1.5));
    p.setBrush(disc);
    p.drawEllipse(face, radius, radius);

    // Direction marks round the edge every 10 degrees, numbers every 30.
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setBrush(Qt::NoBrush);
    for (int az = 0; az < 360; az += 10) {
        // Ticks at multiples of 30 degrees are 10 pixels long and thicker; the others are 5 pixels
        // long.
        const double inner = radius - (az % 30 == 0 ? 10 : 5);
        p.setPen(QPen(c.grid, az % 30 == 0 ? 1.5 : 1));
        p.drawLine(view_.fromFaceCentre(az, inner), view_.fromFaceCentre(az, radius));
        if (az % 30 != 0) continue;
        p.setPen(c.gridText);
        const QPointF at = view_.fromFaceCentre(az, radius + 14);
        // Labels sit 14 pixels outside the edge, in a 40x16 box centred on that point, within
        // kMargin's room.
        p.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, QString::number(az));
    }

    p.save();
    QPainterPath clip;
    clip.addEllipse(face, radius, radius);
    // Everything until the restore is clipped to the disc, so rings, zones, lines and points never
    // spill past the face.
    p.setClipPath(clip);
    drawRings(p);
    const double k = view_.pixelsPerUnit();
    for (const ZoneSegment& z : scene_.zones()) {
        QColor fill = c.zone;
        // Alpha 28 of 255 keeps the zone fill faint enough to show the grid beneath it.
        fill.setAlpha(28);
        p.setBrush(fill);
        p.setPen(QPen(c.zone, 1.5, Qt::DashLine));
        p.drawPath(SectorPath(view_.station(), z.nearDistance * k, z.farDistance * k,
                              z.fromAzimuth, z.toAzimuth));
    }
    p.setBrush(Qt::NoBrush);
    for (const SceneLine& l : scene_.lines()) {
        const LineStyle& style = kLineStyles[std::clamp(l.type, 0, 7)];
        const QColor colour = c.lines[size_t(style.colour)];
        // A lit line is drawn 50% lighter and 2.2 pixels wide, instead of 1.3.
        p.setPen(QPen(l.lighting ? colour.lighter(150) : colour, l.lighting ? 2.2 : 1.3,
                      style.pen, Qt::RoundCap));
        p.drawLine(toScreen(l.x1, l.y1), toScreen(l.x2, l.y2));
    }
    p.setPen(QPen(c.test, 1.3));
    for (const SceneLine& l : scene_.testPattern()) {
        p.drawLine(toScreen(l.x1, l.y1), toScreen(l.x2, l.y2));
    }
    for (const ScenePoint& pt : scene_.points()) {
        const QPointF at = toScreen(pt.at.x, pt.at.y);
        const double s = pt.large ? 5 : 3;
        p.setPen(QPen(c.point, 1.3));
        p.drawLine(at - QPointF(s, 0), at + QPointF(s, 0));
        p.drawLine(at - QPointF(0, s), at + QPointF(0, s));
        p.save();
        p.translate(at);
        p.rotate(pt.rotation);
        // The label is drawn in the point's rotated frame, just above and to the right of the
        // cross.
        p.drawText(QPointF(s + 2, -s - 1), QString::fromLatin1(pt.text));
        p.restore();
    }
    p.restore();
}

// Range rings round the station every ring step, out to the full range, with their distance
// where each comes nearest to the face centre; the cross through the station.
void ScopeView::drawRings(QPainter& p) const {
    const ScopeColours& c = colours();
    const QPointF station = view_.station(), face = view_.faceCentre();
    const double k = view_.pixelsPerUnit(), step = view_.ringStep();
    // apart is the pixel distance from the station to the face centre. A ring can cross the face
    // only when its radius lies within one face radius of apart: with apart 300 and radius 200,
    // only rings of 100 to 500 pixels are drawn.
    const double apart = QLineF(station, face).length();
    // Towards the face centre; north when the station is there.
    const QPointF towards = apart < 1 ? QPointF(0, -1) : (face - station) / apart;
    // The small tolerance lets repeated additions of step still reach kMaxViewRange despite
    // rounding.
    for (double d = step; d <= kMaxViewRange + 1e-6; d += step) {
        const double r = d * k;
        if (r < apart - view_.radius() || r > apart + view_.radius()) continue;
        p.setPen(QPen(c.grid, 1, Qt::DotLine));
        p.drawEllipse(station, r, r);
        p.setPen(c.gridText);
        const QPointF at = station + towards * r;
        // The label goes below its point when the direction points up and above it otherwise.
        // Fractional distances under 100 get one decimal, so 2.5 shows as 2.5 and 150 as 150.
        p.drawText(at + QPointF(3, towards.y() <= 0 ? 12 : -3),
                   QString::number(d, 'f', d < 100 && d != std::floor(d) ? 1 : 0));
    }
    p.setPen(QPen(c.grid, 1, Qt::DotLine));
    const double far = view_.farthestFacePixels();
    // The cross reaches the farthest face pixel so it spans the face wherever the station lies;
    // the clip trims it.
    p.drawLine(station - QPointF(far, 0), station + QPointF(far, 0));
    p.drawLine(station - QPointF(0, far), station + QPointF(0, far));
}

// The bearing from the station of every device pixel of the face, in 1/128 degree; the
// pixels off the face are kOffFace. The sweep's trail is a function of that bearing alone.
void ScopeView::mapBearings(qreal dpr) {
    const int w = staticLayer_.width(), h = staticLayer_.height();
    // Every pixel starts as kOffFace; only those inside the face circle get a bearing.
    bearings_.assign(size_t(w) * size_t(h), kOffFace);
    const QPointF station = view_.station() * dpr, face = view_.faceCentre() * dpr;
    const double r = view_.radius() * dpr;
    // Only the face's bounding box, cut to the image, is scanned.
    const int top = std::max(0, int(face.y() - r)), bottom = std::min(h - 1, int(face.y() + r) + 1);
    const int left = std::max(0, int(face.x() - r)), right = std::min(w - 1, int(face.x() + r) + 1);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double fx = x + 0.5 - face.x(), fy = y + 0.5 - face.y();
            if (fx * fx + fy * fy > r * r) continue;
            // atan2(dx, -dy) measures clockwise from up: a pixel straight right of the station
            // gives atan2(+, 0), which is 90 degrees.
            const double bearing = std::atan2(x + 0.5 - station.x(), station.y() - y - 0.5);
            // The modulo wraps a value that rounds up to a full turn back to 0, so a bearing just
            // under 360 stores as 0.
            bearings_[size_t(y) * size_t(w) + size_t(x)] =
                quint16(std::lround(NormalizedAzimuth(bearing * 180 / M_PI) * kBearingUnits) %
                        (360 * kBearingUnits));
        }
    }
}

// The trail fades from the sweep line back over kTrailDegrees. Each pixel of it is the map
// layer's pixel lit by the sweep colour by its bearing: an image put on the screen as it is.
// (A turned picture of the trail costs twice as much, and Qt's painter hands such work to
// helper threads whose waking costs more than the few hundred rows of a frame.)
void ScopeView::drawSweep(QPainter& p, double azimuth, qreal dpr) const {
    // The largest share of sweep colour, out of 256, given to pixels right at the line.
    constexpr int kHeadAlpha = 95;
    constexpr int kTrailUnits = int(kTrailDegrees) * kBearingUnits;
    // The area comes from sweepClock, so a frozen stale sweep tints the same region as the azimuth
    // passed in.
    QRect area = sweepArea(sweepClock());
    if (p.hasClipping()) area &= p.clipBoundingRect().toAlignedRect();
    const QRect device = QRect((QPointF(area.topLeft()) * dpr).toPoint(),
                               (QSizeF(area.size()) * dpr).toSize()) &
                         staticLayer_.rect();
    // The trail is drawn only when the bearing table matches the current layer pixel for pixel.
    if (!device.isEmpty() && bearings_.size() == size_t(staticLayer_.width()) * staticLayer_.height()) {
        if (sweepPatch_.size() != device.size()) sweepPatch_ = QImage(device.size(), QImage::Format_RGB32);
        // The head in bearing units, wrapped like the table so that 360 degrees compares as 0.
        const int head = int(std::lround(azimuth * kBearingUnits)) % (360 * kBearingUnits);
        // The trail's strength by how far a pixel lies behind the line, in 1/16 degree steps.
        static const auto kStrength = [] {
            std::array<quint32, kTrailUnits / 16 + 1> strength{};
            for (size_t i = 0; i < strength.size(); ++i) {
                strength[i] = quint32(kHeadAlpha * (kTrailUnits - int(i) * 16) / kTrailUnits);
            }
            return strength;
        }();
        const QRgb sweep = colours().sweep.rgb();
        // Red and blue sit 16 bits apart, so a single multiply blends both without one carrying
        // into the other; green is blended on its own.
        const quint32 sweepRB = sweep & 0xFF00FF, sweepG = sweep & 0xFF00;
        for (int y = 0; y < device.height(); ++y) {
            const int row = device.top() + y;
            const auto* from = reinterpret_cast<const QRgb*>(staticLayer_.constScanLine(row)) + device.left();
            const quint16* bearing = bearings_.data() + size_t(row) * staticLayer_.width() + device.left();
            auto* to = reinterpret_cast<QRgb*>(sweepPatch_.scanLine(y));
            for (int x = 0; x < device.width(); ++x) {
                const QRgb was = from[x];
                // Distance behind the line, wrapped around the turn: with the head at 2 degrees
                // and a pixel at 358, the difference is -356, which becomes 4.
                int behind = head - int(bearing[x]);
                if (behind < 0) behind += 360 * kBearingUnits;
                if (bearing[x] == kOffFace || behind >= kTrailUnits) {
                    to[x] = was;
                    continue;
                }
                // Both colours mixed by the strength, red and blue together, then green.
                const quint32 a = kStrength[size_t(behind) >> 4], keep = 256 - a;
                const quint32 rb = (((was & 0xFF00FF) * keep + sweepRB * a) >> 8) & 0xFF00FF;
                const quint32 g = (((was & 0xFF00) * keep + sweepG * a) >> 8) & 0xFF00;
                to[x] = 0xFF000000 | rb | g;
            }
        }
        sweepPatch_.setDevicePixelRatio(dpr);
        // The patch is placed at the logical position of its device rectangle.
        p.drawImage(QPointF(device.topLeft()) / dpr, sweepPatch_);
    }
    if (const auto line = view_.clipToFace(
            QLineF(view_.station(), view_.fromStation(azimuth, view_.farthestFacePixels())))) {
        p.setPen(QPen(colours().sweep, 2));
        p.drawLine(*line);
    }
}

void ScopeView::drawDynamic(QPainter& p, qint64 now) const {
    const ScopeColours& c = colours();
    const qreal dpr = p.device()->devicePixelRatioF();
    if (const auto sweep = scene_.sweepAzimuth(sweepClock())) drawSweep(p, *sweep, dpr);

    // Echoes glow with their age and fade through the turn until KR sends them again. A
    // thousand of them are drawn as ready-made sprites, one per brightness step.
    for (const SceneEcho& e : scene_.echoes()) {
        const QPointF at = toScreen(e.at.x, e.at.y);
        if (!view_.onFace(at)) continue;
        // since counts whole turns since the echo was last sent. Half a turn gives a factor of 1 -
        // 0.325 = 0.675; from about 1.08 turns on, the factor stays at its floor of 0.3.
        const double since = double(now - e.lastMs) / double(kTurnMs);
        const double strength = EchoStrength(e.age) * std::clamp(1.0 - 0.65 * since, 0.3, 1.0);
        p.drawPixmap(at - QPointF(kEchoSpriteHalf, kEchoSpriteHalf), echoSprite(strength, dpr));
    }
    drawTargets(p, now, dpr);

    // Answers: a ring for "carried out", a cross for "refused", fading away.
    for (const AnswerMark& a : scene_.answers()) {
        QColor colour = a.carriedOut ? c.carriedOut : c.refused;
        // An answer fades linearly over kAnswerShownMs, then stays at 20% opacity.
        colour.setAlphaF(float(std::clamp(1.0 - double(now - a.atMs) / kAnswerShownMs, 0.2, 1.0)));
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        const QPointF at = toScreen(a.at.x, a.at.y);
        if (!view_.onFace(at)) continue;
        if (a.carriedOut) {
            p.drawEllipse(at, 9, 9);
        } else {
            p.drawLine(at + QPointF(-7, -7), at + QPointF(7, 7));
            p.drawLine(at + QPointF(-7, 7), at + QPointF(7, -7));
        }
    }
    drawEdgeMarks(p);
    drawMeasuring(p);

    // The zone being drawn.
    if (drag_ == Drag::ZoneNew || drag_ == Drag::ZoneEnd) {
        // Only a new zone uses the press position. Continuing from an end shows just a marker
        // where the drag now is.
        const Position from = drag_ == Drag::ZoneNew ? fromScreen(pressAt_) : Position{};
        const Position to = fromScreen(dragAt_);
        p.setPen(QPen(c.zone, 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        if (drag_ == Drag::ZoneNew) {
            p.save();
            QPainterPath disc;
            disc.addEllipse(view_.faceCentre(), view_.radius() + 1, view_.radius() + 1);
            p.setClipPath(disc);  // only while a zone is dragged out
            const double k = view_.pixelsPerUnit();
            // Nearer and farther distances are sorted so that dragging inwards or outwards draws
            // the same ring segment.
            p.drawPath(SectorPath(view_.station(), std::min(from.distance, to.distance) * k,
                                  std::max(from.distance, to.distance) * k, from.azimuth,
                                  to.azimuth));
            p.restore();
        } else {
            p.drawEllipse(dragAt_, 6, 6);
        }
    }
    if (drag_ == Drag::Echo) {
        p.setPen(QPen(c.echo, 1.5, Qt::DotLine));
        p.drawLine(pressAt_, dragAt_);
    }
}

// Each target: its trail of the chosen length, its symbol with the speed bars, and its
// number or its data block; the hooked one in a square.
void ScopeView::drawTargets(QPainter& p, qint64 now, qreal dpr) const {
    const ScopeColours& c = colours();
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    QFont blockFont = font;
    blockFont.setPixelSize(11);
    blockFont.setBold(false);
    const QPixmap& dot = trackDotSprite(dpr);
    // Trail points older than trailSeconds_ are skipped; the others are drawn, from the first one
    // inside the window to the end.
    const qint64 trailFrom = now - qint64(trailSeconds_) * 1000;
    for (const auto& [number, t] : scene_.targets()) {
        auto first = std::find_if(t.trail.begin(), t.trail.end(),
                                  [trailFrom](const TrailPoint& tp) { return tp.ms >= trailFrom; });
        const double count = double(t.trail.end() - first);
        for (auto it = first; it != t.trail.end(); ++it) {
            const QPointF was = toScreen(it->at.x, it->at.y);
            if (!view_.onFace(was)) continue;
            // Opacity rises from the oldest point to the newest; with 4 points it is 0.275, 0.4,
            // 0.525 and 0.65.
            p.setOpacity(0.15 + 0.5 * double(it - first + 1) / count);
            p.drawPixmap(was - QPointF(kDotSpriteHalf, kDotSpriteHalf), dot);
        }
        // Restored before the symbol, since setOpacity stays in force on the painter.
        p.setOpacity(1);
        const QPointF at = toScreen(t.at.x, t.at.y);
        if (!view_.onFace(at)) continue;
        QColor fill = c.target;
        // A marked target gets a filled symbol; otherwise the fill is fully transparent.
        fill.setAlpha(t.marked ? 150 : 0);
        p.setPen(QPen(c.target, 1.8));
        p.setBrush(fill);
        p.drawPath(TargetSymbol(t.kindCode, 6).translated(at));
        for (int bar = 0; bar < SpeedBars(t.speedCode); ++bar) {
            // Bars start 12 pixels left of the centre and are 3.5 pixels apart.
            const double x = at.x() - 12 - bar * 3.5;
            p.drawLine(QPointF(x, at.y() - 5), QPointF(x, at.y() + 5));
        }
        if (number == hooked_) {
            p.setPen(QPen(c.hook, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(at - QPointF(11, 11), QSizeF(22, 22)));
        }
        p.setPen(number == hooked_ ? c.hook : c.target);
        if (!dataBlockShown(number)) {
            p.setFont(font);
            p.drawText(at + QPointF(10, -8), QString::number(number));
            continue;
        }
        p.setFont(blockFont);
        const QStringList lines = DataBlockLines(t, now);
        // The block's top-left sits up and to the right of the symbol, joined to it by a leader
        // line; lines follow at 12-pixel spacing.
        const QPointF corner = at + QPointF(14, -30);
        p.drawLine(at + QPointF(7, -7), corner + QPointF(-2, 16));
        for (int i = 0; i < lines.size(); ++i) p.drawText(corner + QPointF(0, 12 * (i + 1)), lines[i]);
    }
}

// Targets and zones off the face: a small arrow at the edge in their direction, with the
// target's number.
void ScopeView::drawEdgeMarks(QPainter& p) const {
    const ScopeColours& c = colours();
    const auto mark = [&](QPointF at, const QColor& colour, const QString& text) {
        // A mark is drawn only where view_.edgeMark returns a point for this position.
        const auto edge = view_.edgeMark(at, 8);
        if (!edge) return false;
        // A unit vector from the face centre towards the item. The triangle's tip lies 6 pixels
        // along it and its base is 10 pixels wide across it, so the arrow points outwards.
        const QPointF out = (at - view_.faceCentre()) / QLineF(view_.faceCentre(), at).length();
        const QPointF side(-out.y(), out.x());
        p.setPen(QPen(colour, 1.2));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({*edge + out * 6, *edge - out * 3 + side * 5, *edge - out * 3 - side * 5}));
        // The text goes 16 pixels inwards from the mark, so it stays on the face.
        if (!text.isEmpty()) p.drawText(*edge - out * 16 - QPointF(6, -4), text);
        return true;
    };
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (const auto& [number, t] : scene_.targets()) {
        mark(toScreen(t.at.x, t.at.y), number == hooked_ ? c.hook : c.target, QString::number(number));
    }
    for (const ZoneSegment& z : scene_.zones()) {
        // A zone is off the face when its corners and middle are.
        const double span = NormalizedAzimuth(z.toAzimuth - z.fromAzimuth);
        const double middle = z.fromAzimuth + (span == 0 ? 180 : span / 2);
        bool seen = false;
        for (double a : {z.fromAzimuth, middle, z.fromAzimuth + (span == 0 ? 360 : span)}) {
            for (double d : {z.nearDistance, (z.nearDistance + z.farDistance) / 2, z.farDistance}) {
                const Position corner = FromPolar(NormalizedAzimuth(a), d);
                seen |= view_.onFace(toScreen(corner.x, corner.y), 0);
            }
        }
        if (seen) continue;
        // The arrow aims at the zone's middle azimuth, halfway between its near and far distances.
        const Position mid = FromPolar(NormalizedAzimuth(middle), (z.nearDistance + z.farDistance) / 2);
        mark(toScreen(mid.x, mid.y), c.zone, QString());
    }
}

void ScopeView::drawMeasuring(QPainter& p) const {
    const ScopeColours& c = colours();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.measure, 1.4, Qt::DashLine));
    if (ebl_) {
        if (const auto line = view_.clipToFace(
                QLineF(view_.station(), view_.fromStation(*ebl_, view_.farthestFacePixels())))) {
            p.drawLine(*line);
        }
    }
    if (vrr_) {
        const double r = *vrr_ * view_.pixelsPerUnit();
        p.save();
        QPainterPath face;
        face.addEllipse(view_.faceCentre(), view_.radius(), view_.radius());
        // IntersectClip keeps any clip already on the painter, such as a partial repaint's region,
        // and adds the face to it.
        p.setClipPath(face, Qt::IntersectClip);
        p.drawEllipse(view_.station(), r, r);
        p.restore();
    }
}

QRect ScopeView::readoutRect() const {
    // Four 15-pixel rows plus padding; mouseMoveEvent repaints just this rectangle when the cursor
    // moves.
    return QRect(4, 4, 250, 4 * 15 + 6);
}

void ScopeView::drawReadout(QPainter& p) const {
    const QStringList lines = readout();
    if (lines.isEmpty()) return;
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    p.setPen(colours().measure);
    const QRect box = readoutRect();
    for (int i = 0; i < lines.size(); ++i) p.drawText(box.topLeft() + QPoint(4, 14 + 15 * i), lines[i]);
}

// The face darkened, the reason in its middle.
void ScopeView::drawStale(QPainter& p) const {
    const ScopeColours& c = colours();
    QColor veil = c.background;
    // Alpha 150 of 255 dims the face while leaving it readable beneath the text.
    veil.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(veil);
    p.drawEllipse(view_.faceCentre(), view_.radius() + 1, view_.radius() + 1);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.measure);
    const QPointF face = view_.faceCentre();
    p.drawText(QRectF(face.x() - view_.radius(), face.y() - 40, 2 * view_.radius(), 80),
               Qt::AlignCenter | Qt::TextWordWrap, staleText_);
}

const QPixmap& ScopeView::echoSprite(double strength, qreal dpr) const {
    // Strength in 0..1 is rounded to one of kEchoSteps cached sprites, so close strengths share
    // one pixmap.
    const int step = std::clamp(int(std::lround(strength * (kEchoSteps - 1))), 0, kEchoSteps - 1);
    QPixmap& sprite = echoSprites_[step];
    // The sprite is reused only if it was built for this pixel ratio; otherwise it is drawn again.
    if (!sprite.isNull() && sprite.devicePixelRatio() == dpr) return sprite;
    const double level = double(step) / (kEchoSteps - 1);
    const QColor colour = colours().echo;
    // A wide faint glow at 28% of the level, under a small core at the full level.
    sprite = Sprite(kEchoSpriteHalf, dpr, [level, colour](QPainter& p, QPointF centre) {
        QColor glow = colour;
        glow.setAlphaF(float(0.28 * level));
        p.setBrush(glow);
        p.drawEllipse(centre, 6, 6);
        QColor core = colour;
        core.setAlphaF(float(level));
        p.setBrush(core);
        p.drawEllipse(centre, 2.6, 2.6);
    });
    return sprite;
}

// One dot of a target's track at full strength; each is drawn with its own opacity.
const QPixmap& ScopeView::trackDotSprite(qreal dpr) const {
    // The dot is built at full opacity; drawTargets sets the painter's opacity for each trail
    // point.
    if (trackDot_.isNull() || trackDot_.devicePixelRatio() != dpr) {
        const QColor colour = colours().target;
        trackDot_ = Sprite(kDotSpriteHalf, dpr, [colour](QPainter& p, QPointF centre) {
            p.setBrush(colour);
            p.drawEllipse(centre, 1.6, 1.6);
        });
    }
    return trackDot_;
}

std::optional<int> ScopeView::targetAt(QPointF p) const {
    // Returns the first target within kPickPixels in the container's order, not necessarily the
    // nearest one.
    for (const auto& [number, t] : scene_.targets()) {
        if (QLineF(p, toScreen(t.at.x, t.at.y)).length() <= kPickPixels) return number;
    }
    return std::nullopt;
}

std::optional<Position> ScopeView::echoAt(QPointF p) const {
    for (const SceneEcho& e : scene_.echoes()) {
        if (QLineF(p, toScreen(e.at.x, e.at.y)).length() <= kPickPixels) return e.at;
    }
    return std::nullopt;
}

void ScopeView::mousePressEvent(QMouseEvent* e) {
    // Both are set on every press, so a drag's feedback starts at the press point.
    pressAt_ = dragAt_ = e->position();
    if (e->button() == Qt::MiddleButton) {
        drag_ = Drag::Pan;
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    if (tool_ == ScopeTool::Zones) {
        // Pressing within kPickPixels of the last zone's end continues from there; anywhere else
        // starts a new zone.
        const bool onEnd =
            lastZoneEnd_ &&
            QLineF(pressAt_, toScreen(lastZoneEnd_->x, lastZoneEnd_->y)).length() <= kPickPixels;
        drag_ = onEnd ? Drag::ZoneEnd : Drag::ZoneNew;
    } else if (tool_ == ScopeTool::Echoes) {
        echoFrom_ = echoAt(pressAt_);
        // Dragging an echo starts only on an echo. A press elsewhere leaves Drag::None, which the
        // release treats as a click that places a new echo.
        drag_ = echoFrom_ ? Drag::Echo : Drag::None;
    }
}

void ScopeView::mouseMoveEvent(QMouseEvent* e) {
    Q_EMIT positionHovered(fromScreen(e->position()));
    cursor_ = e->position();
    update(readoutRect());
    if (drag_ == Drag::Pan) {
        view_.panPixels(e->position() - dragAt_);
        dragAt_ = e->position();
        // Each move pans by the change since the last event, then updates dragAt_ so movements are
        // not counted twice.
        return viewMoved();
    }
    if (drag_ == Drag::None) return;
    dragAt_ = e->position();
    update();
}

void ScopeView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && drag_ == Drag::Pan) {
        drag_ = Drag::None;
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // The drag ends on every left release, including one off the face.
    const Drag drag = std::exchange(drag_, Drag::None);
    // Under kDragPixels of movement, a press and release count as a click.
    const bool moved = QLineF(pressAt_, e->position()).length() >= kDragPixels;
    const Position at = fromScreen(e->position());
    // Releases more than 5% of the radius outside the face do nothing.
    if (!view_.onFace(e->position(), view_.radius() * 0.05)) return update();  // off the face
    // A click on a target hooks it, whatever the tool.
    if (!moved && drag != Drag::ZoneEnd) {
        if (const auto number = targetAt(e->position())) {
            setHooked(*number);
            return update();
        }
    }
    switch (tool_) {
        case ScopeTool::Zones:
            // A new zone emits its start and then its end. Its end is remembered so the next press
            // near it continues the zone.
            if (drag == Drag::ZoneNew && moved) {
                Q_EMIT zoneStarted(fromScreen(pressAt_));
                Q_EMIT zoneEnded(at);
                lastZoneEnd_ = at;
            } else if (drag == Drag::ZoneEnd) {
                Q_EMIT zoneEnded(at);
                lastZoneEnd_ = at;
            }
            break;
        case ScopeTool::Targets:
            if (!moved) Q_EMIT targetPlaced(at);
            break;
        case ScopeTool::Echoes:
            if (drag == Drag::Echo && moved) {
                // echoFrom_ is set whenever drag is Drag::Echo, as mousePressEvent only chooses
                // that drag after finding an echo.
                Q_EMIT echoMoveRequested(*echoFrom_, at);
            } else if (drag == Drag::None && !moved) {
                Q_EMIT echoNewRequested(at);
            }
            break;
        case ScopeTool::Measure:
            // Each measuring release moves both the bearing line and the range ring to the
            // released position.
            setBearingLine(at.azimuth);
            setRangeRing(at.distance);
            break;
    }
    update();
}

void ScopeView::wheelEvent(QWheelEvent* e) {
    // angleDelta counts 120 per ordinary wheel notch, and integer division drops anything less
    // than a whole notch.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0) zoomAbout(e->position(), steps);
    e->accept();
}

void ScopeView::contextMenuEvent(QContextMenuEvent* e) {
    const QPointF p = e->pos();
    const Position at = fromScreen(p);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("scope_menu"));
    // Each item captures the target number by value, so it still names that target when chosen
    // later.
    if (const auto number = targetAt(p)) {
        menu.addAction(tr("Edit target %1…").arg(*number), this,
                       [this, n = *number] { Q_EMIT targetEditRequested(n); });
        menu.addAction(tr("Delete target %1").arg(*number), this,
                       [this, n = *number] { Q_EMIT targetDeleteRequested(n); });
        menu.addAction(tr("Data block of target %1").arg(*number), this,
                       [this, n = *number] { toggleDataBlock(n); });
    }
    if (const auto echo = echoAt(p)) {
        menu.addAction(tr("Claim echo"), this,
                       [this, pos = *echo] { Q_EMIT echoClaimRequested(pos); });
    }
    const double k = view_.pixelsPerUnit();
    for (const ZoneSegment& z : scene_.zones()) {
        // Uses the same SectorPath as the drawing, so the hit test matches the shape on screen.
        // Only the first matching zone gets an item.
        if (SectorPath(view_.station(), z.nearDistance * k, z.farDistance * k, z.fromAzimuth,
                       z.toAzimuth)
                .contains(p)) {
            // The request carries the clicked position, not the zone itself.
            menu.addAction(tr("Delete zone"), this, [this, at] { Q_EMIT zoneDeleteRequested(at); });
            break;
        }
    }
    // Nothing under the cursor means no menu is shown.
    if (menu.isEmpty()) return;
    menu.exec(e->globalPos());
}

}  // namespace rm
