#include "rm/scope/scope_view.h"

#include <QConicalGradient>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace rm {
namespace {

// The phosphor palette: dim greens for the grid, bright ones for what KR reports.
const QColor kBackground(3, 8, 4);
const QColor kDiscInner(8, 26, 10);
const QColor kDiscOuter(4, 14, 6);
const QColor kGrid(46, 120, 58);
const QColor kGridText(110, 190, 120);
const QColor kPointColour(170, 235, 170);
const QColor kZoneColour(90, 210, 230);
const QColor kTestColour(230, 225, 120);
const QColor kSweepColour(140, 255, 150);
const QColor kTargetColour(225, 255, 205);
const QColor kEchoColour(110, 255, 120);
const QColor kCarriedOutColour(120, 255, 140);
const QColor kRefusedColour(255, 120, 80);

// How each of the eight line types is drawn; lighting makes a line brighter and wider.
struct LineStyle {
    Qt::PenStyle pen;
    QColor colour;
};
const LineStyle kLineStyles[8] = {
    {Qt::SolidLine, QColor(70, 200, 90)},  {Qt::DashLine, QColor(70, 200, 90)},
    {Qt::DotLine, QColor(90, 215, 110)},   {Qt::DashDotLine, QColor(70, 200, 90)},
    {Qt::SolidLine, QColor(150, 200, 80)}, {Qt::DashLine, QColor(150, 200, 80)},
    {Qt::SolidLine, QColor(80, 180, 170)}, {Qt::DashDotDotLine, QColor(80, 180, 170)},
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
    return 90 - azimuth;
}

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
            for (int i = 0; i < 5; ++i) {
                const double a = Radians(-90 + i * 144);
                const QPointF corner(std::cos(a) * s * 1.3, std::sin(a) * s * 1.3);
                i == 0 ? path.moveTo(corner) : path.lineTo(corner);
            }
            path.closeSubpath();
            break;
        default:
            path.addEllipse(QPointF(0, 0), s, s);
    }
    return path;
}

// Speed class 1.6, 3.2, 6.4 (codes 1, 2, 4) as one, two or three bars left of the symbol.
int SpeedBars(int speedCode) {
    return speedCode >= 4 ? 3 : speedCode >= 2 ? 2 : speedCode >= 1 ? 1 : 0;
}

// The sector from azimuth a1 clockwise to a2 between two radii, as a path (the whole ring
// when a1 == a2).
QPainterPath SectorPath(QPointF centre, double r1, double r2, double a1, double a2) {
    double span = NormalizedAzimuth(a2 - a1);
    if (span == 0) span = 360;
    const QRectF outer(centre.x() - r2, centre.y() - r2, 2 * r2, 2 * r2);
    const QRectF inner(centre.x() - r1, centre.y() - r1, 2 * r1, 2 * r1);
    QPainterPath path;
    path.arcMoveTo(outer, QtAngle(a1));
    path.arcTo(outer, QtAngle(a1), -span);
    if (r1 > 0) {
        path.arcTo(inner, QtAngle(a1) - span, span);
    } else {
        path.lineTo(centre);
    }
    path.closeSubpath();
    return path;
}

// A transparent square sprite of half-size `half` at `dpr`, drawn by `draw` around its centre.
QPixmap Sprite(int half, qreal dpr, const std::function<void(QPainter&, QPointF)>& draw) {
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

ScopeView::ScopeView(const Scene& scene, std::function<qint64()> clock, QWidget* parent)
    : QWidget(parent), scene_(scene), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("scope"));
    setMinimumSize(320, 320);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    frames_.setInterval(kFrameMs);
    frames_.setTimerType(Qt::CoarseTimer);
    connect(&frames_, &QTimer::timeout, this, &ScopeView::nextSweepFrame);
}

void ScopeView::setRange(double range) {
    if (range <= 0 || range == range_) return;
    range_ = range;
    staticDirty_ = true;
    update();
}

void ScopeView::sceneChanged(unsigned changes) {
    if (changes & (Scene::kMapChanged | Scene::kZonesChanged | Scene::kTestChanged)) {
        staticDirty_ = true;
    }
    const bool sweeping = scene_.sweepAzimuth(0).has_value();
    if (sweeping && !frames_.isActive()) frames_.start();
    if (!sweeping) frames_.stop();
    if (changes & ~unsigned(Scene::kSweepChanged | Scene::kStatusChanged)) update();
}

// Between frames only the sweep and its trail move: the area they covered and cover now.
void ScopeView::nextSweepFrame() {
    const auto azimuth = scene_.sweepAzimuth(clock_());
    if (!azimuth) return;
    QRect area;
    for (double a = *azimuth - kTrailDegrees - 3;; a += 5) {
        area |= QRectF(centre_, onAzimuth(std::min(a, *azimuth + 1), radius_))
                    .normalized()
                    .toAlignedRect();
        if (a >= *azimuth + 1) break;
    }
    area.adjust(-3, -3, 3, 3);
    update(area.united(lastSweepArea_));  // one rectangle: a simple clip for the frame
    lastSweepArea_ = area;
}

void ScopeView::layout(const QRect& rect) {
    centre_ = QRectF(rect).center();
    radius_ = std::max(10.0, std::min(rect.width(), rect.height()) / 2.0 - kMargin);
}

QPointF ScopeView::onAzimuth(double azimuth, double pixels) const {
    const double a = Radians(azimuth);
    return {centre_.x() + std::sin(a) * pixels, centre_.y() - std::cos(a) * pixels};
}

QPointF ScopeView::toScreen(double x, double y) const {
    const double k = radius_ / range_;
    return {centre_.x() + y * k, centre_.y() - x * k};
}

Position ScopeView::fromScreen(QPointF p) const {
    const double k = range_ / radius_;
    const double x = (centre_.y() - p.y()) * k, y = (p.x() - centre_.x()) * k;
    double azimuth = std::atan2(y, x) * 180 / M_PI;
    if (azimuth < 0) azimuth += 360;
    return {true, azimuth, std::hypot(x, y), x, y};
}

void ScopeView::resizeEvent(QResizeEvent*) {
    staticDirty_ = true;
}

void ScopeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintScope(p, rect());
}

void ScopeView::paintScope(QPainter& p, const QRect& rect) {
    layout(rect);
    const qreal dpr = devicePixelRatioF();
    if (staticDirty_ || staticLayer_.size() != rect.size() * dpr) {
        staticLayer_ = QPixmap(rect.size() * dpr);
        staticLayer_.setDevicePixelRatio(dpr);
        QPainter layer(&staticLayer_);
        layer.translate(-rect.topLeft());
        drawStaticLayer(layer);
        staticDirty_ = false;
    }
    p.drawPixmap(rect.topLeft(), staticLayer_);
    p.setRenderHint(QPainter::Antialiasing);
    drawDynamic(p, clock_());
}

void ScopeView::drawStaticLayer(QPainter& p) const {
    p.fillRect(QRectF(centre_.x() - width(), centre_.y() - height(), 2 * width(), 2 * height()),
               kBackground);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient disc(centre_, radius_);
    disc.setColorAt(0, kDiscInner);
    disc.setColorAt(1, kDiscOuter);
    p.setPen(QPen(kGrid, 1.5));
    p.setBrush(disc);
    p.drawEllipse(centre_, radius_, radius_);

    // Four range rings with their distances, azimuth marks every 10 degrees, numbers every 30.
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= 4; ++ring) {
        const double r = radius_ * ring / 4;
        p.setPen(QPen(kGrid, 1, ring == 4 ? Qt::SolidLine : Qt::DotLine));
        if (ring < 4) p.drawEllipse(centre_, r, r);
        p.setPen(kGridText);
        p.drawText(QPointF(centre_.x() + 3, centre_.y() - r + 12),
                   QString::number(range_ * ring / 4, 'f', range_ * ring / 4 < 100 ? 1 : 0));
    }
    for (int az = 0; az < 360; az += 10) {
        const double inner = radius_ - (az % 30 == 0 ? 10 : 5);
        p.setPen(QPen(kGrid, az % 30 == 0 ? 1.5 : 1));
        p.drawLine(onAzimuth(az, inner), onAzimuth(az, radius_));
        if (az % 30 != 0) continue;
        p.setPen(kGridText);
        const QPointF at = onAzimuth(az, radius_ + 14);
        p.drawText(QRectF(at.x() - 20, at.y() - 8, 40, 16), Qt::AlignCenter, QString::number(az));
    }
    p.setPen(QPen(kGrid, 1, Qt::DotLine));
    p.drawLine(QPointF(centre_.x() - radius_, centre_.y()),
               QPointF(centre_.x() + radius_, centre_.y()));
    p.drawLine(QPointF(centre_.x(), centre_.y() - radius_),
               QPointF(centre_.x(), centre_.y() + radius_));

    p.save();
    QPainterPath clip;
    clip.addEllipse(centre_, radius_, radius_);
    p.setClipPath(clip);
    for (const ZoneSegment& z : scene_.zones()) {
        const double k = radius_ / range_;
        QColor fill = kZoneColour;
        fill.setAlpha(28);
        p.setBrush(fill);
        p.setPen(QPen(kZoneColour, 1.5, Qt::DashLine));
        p.drawPath(
            SectorPath(centre_, z.nearDistance * k, z.farDistance * k, z.fromAzimuth, z.toAzimuth));
    }
    p.setBrush(Qt::NoBrush);
    for (const SceneLine& l : scene_.lines()) {
        const LineStyle& style = kLineStyles[std::clamp(l.type, 0, 7)];
        p.setPen(QPen(l.lighting ? style.colour.lighter(150) : style.colour, l.lighting ? 2.2 : 1.3,
                      style.pen, Qt::RoundCap));
        p.drawLine(toScreen(l.x1, l.y1), toScreen(l.x2, l.y2));
    }
    p.setPen(QPen(kTestColour, 1.3));
    for (const SceneLine& l : scene_.testPattern()) {
        p.drawLine(toScreen(l.x1, l.y1), toScreen(l.x2, l.y2));
    }
    for (const ScenePoint& pt : scene_.points()) {
        const QPointF at = toScreen(pt.at.x, pt.at.y);
        const double s = pt.large ? 5 : 3;
        p.setPen(QPen(kPointColour, 1.3));
        p.drawLine(at - QPointF(s, 0), at + QPointF(s, 0));
        p.drawLine(at - QPointF(0, s), at + QPointF(0, s));
        p.save();
        p.translate(at);
        p.rotate(pt.rotation);
        p.drawText(QPointF(s + 2, -s - 1), QString::fromLatin1(pt.text));
        p.restore();
    }
    p.restore();
}

// The trail pointing north, drawn once per size: a conical gradient costs an arctangent per
// pixel, a turned copy of it only a texture lookup.
const QPixmap& ScopeView::trailSprite(qreal dpr) const {
    const double width = radius_ * std::sin(Radians(kTrailDegrees)) + 2;
    const QSize size(int(std::ceil(width)), int(std::ceil(radius_)) + 2);
    if (!trail_.isNull() && trail_.devicePixelRatio() == dpr && trail_.size() == size * dpr) {
        return trail_;
    }
    trail_ = QPixmap(size * dpr);
    trail_.setDevicePixelRatio(dpr);
    trail_.fill(Qt::transparent);
    QPainter p(&trail_);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF tip(size.width(), size.height());  // the scope's centre, bottom right
    QConicalGradient gradient(tip, QtAngle(0));
    QColor head = kSweepColour;
    head.setAlpha(95);
    QColor tail = kSweepColour;
    tail.setAlpha(0);
    gradient.setColorAt(0, head);
    gradient.setColorAt(kTrailDegrees / 360, tail);
    gradient.setColorAt(1, tail);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPie(QRectF(tip.x() - radius_, tip.y() - radius_, 2 * radius_, 2 * radius_),
              int(QtAngle(0) * 16), int(kTrailDegrees * 16));
    return trail_;
}

void ScopeView::drawSweep(QPainter& p, double azimuth, qreal dpr) const {
    const QPixmap& trail = trailSprite(dpr);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(centre_);
    p.rotate(azimuth);
    p.drawPixmap(
        -QPointF(trail.deviceIndependentSize().width(), trail.deviceIndependentSize().height()),
        trail);
    p.restore();
    p.setPen(QPen(kSweepColour, 2));
    p.drawLine(centre_, onAzimuth(azimuth, radius_));
}

// What lies beyond the outer ring is not drawn (a smaller range than KR's positions); this
// culling stands in for a round clip, which would slow every drawing call down.
bool ScopeView::onDisc(QPointF at) const {
    const QPointF d = at - centre_;
    return QPointF::dotProduct(d, d) <= (radius_ + 1) * (radius_ + 1);
}

void ScopeView::drawDynamic(QPainter& p, qint64 now) const {
    const qreal dpr = p.device()->devicePixelRatioF();
    if (const auto sweep = scene_.sweepAzimuth(now)) drawSweep(p, *sweep, dpr);

    // Echoes glow with their age and fade through the turn until KR sends them again. A
    // thousand of them are drawn as ready-made sprites, one per brightness step.
    for (const SceneEcho& e : scene_.echoes()) {
        const QPointF at = toScreen(e.at.x, e.at.y);
        if (!onDisc(at)) continue;
        const double since = double(now - e.lastMs) / double(kTurnMs);
        const double strength = EchoStrength(e.age) * std::clamp(1.0 - 0.65 * since, 0.3, 1.0);
        p.drawPixmap(at - QPointF(kEchoSpriteHalf, kEchoSpriteHalf), echoSprite(strength, dpr));
    }

    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    const QPixmap& dot = trackDotSprite(dpr);
    for (const auto& [number, t] : scene_.targets()) {
        for (size_t i = 0; i < t.track.size(); ++i) {
            const QPointF was = toScreen(t.track[i].x, t.track[i].y);
            if (!onDisc(was)) continue;
            p.setOpacity(0.15 + 0.5 * double(i + 1) / double(t.track.size()));
            p.drawPixmap(was - QPointF(kDotSpriteHalf, kDotSpriteHalf), dot);
        }
        p.setOpacity(1);
        const QPointF at = toScreen(t.at.x, t.at.y);
        if (!onDisc(at)) continue;
        QColor fill = kTargetColour;
        fill.setAlpha(t.marked ? 150 : 0);
        p.setPen(QPen(kTargetColour, 1.8));
        p.setBrush(fill);
        p.drawPath(TargetSymbol(t.kindCode, 6).translated(at));
        for (int bar = 0; bar < SpeedBars(t.speedCode); ++bar) {
            const double x = at.x() - 12 - bar * 3.5;
            p.drawLine(QPointF(x, at.y() - 5), QPointF(x, at.y() + 5));
        }
        p.drawText(at + QPointF(10, -8), QString::number(number));
    }

    // Answers: a ring for "carried out", a cross for "refused", fading away.
    for (const AnswerMark& a : scene_.answers()) {
        QColor colour = a.carriedOut ? kCarriedOutColour : kRefusedColour;
        colour.setAlphaF(float(std::clamp(1.0 - double(now - a.atMs) / kAnswerShownMs, 0.2, 1.0)));
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        const QPointF at = toScreen(a.at.x, a.at.y);
        if (!onDisc(at)) continue;
        if (a.carriedOut) {
            p.drawEllipse(at, 9, 9);
        } else {
            p.drawLine(at + QPointF(-7, -7), at + QPointF(7, 7));
            p.drawLine(at + QPointF(-7, 7), at + QPointF(7, -7));
        }
    }

    // The zone being drawn.
    if (drag_ == Drag::ZoneNew || drag_ == Drag::ZoneEnd) {
        const Position from = drag_ == Drag::ZoneNew ? fromScreen(pressAt_) : Position{};
        const Position to = fromScreen(dragAt_);
        p.setPen(QPen(kZoneColour, 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        if (drag_ == Drag::ZoneNew) {
            QPainterPath disc;
            disc.addEllipse(centre_, radius_ + 1, radius_ + 1);
            p.setClipPath(disc);  // only while a zone is dragged out
            const double k = radius_ / range_;
            p.drawPath(SectorPath(centre_, std::min(from.distance, to.distance) * k,
                                  std::max(from.distance, to.distance) * k, from.azimuth,
                                  to.azimuth));
        } else {
            p.drawEllipse(dragAt_, 6, 6);
        }
    }
    if (drag_ == Drag::Echo) {
        p.setPen(QPen(kEchoColour, 1.5, Qt::DotLine));
        p.drawLine(pressAt_, dragAt_);
    }
}

const QPixmap& ScopeView::echoSprite(double strength, qreal dpr) const {
    const int step = std::clamp(int(std::lround(strength * (kEchoSteps - 1))), 0, kEchoSteps - 1);
    QPixmap& sprite = echoSprites_[step];
    if (!sprite.isNull() && sprite.devicePixelRatio() == dpr) return sprite;
    const double level = double(step) / (kEchoSteps - 1);
    sprite = Sprite(kEchoSpriteHalf, dpr, [level](QPainter& p, QPointF centre) {
        QColor glow = kEchoColour;
        glow.setAlphaF(float(0.28 * level));
        p.setBrush(glow);
        p.drawEllipse(centre, 6, 6);
        QColor core = kEchoColour;
        core.setAlphaF(float(level));
        p.setBrush(core);
        p.drawEllipse(centre, 2.6, 2.6);
    });
    return sprite;
}

// One dot of a target's track at full strength; each is drawn with its own opacity.
const QPixmap& ScopeView::trackDotSprite(qreal dpr) const {
    if (trackDot_.isNull() || trackDot_.devicePixelRatio() != dpr) {
        trackDot_ = Sprite(kDotSpriteHalf, dpr, [](QPainter& p, QPointF centre) {
            p.setBrush(kTargetColour);
            p.drawEllipse(centre, 1.6, 1.6);
        });
    }
    return trackDot_;
}

std::optional<int> ScopeView::targetAt(QPointF p) const {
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
    if (e->button() != Qt::LeftButton) return;
    pressAt_ = dragAt_ = e->position();
    if (tool_ == ScopeTool::Zones) {
        const bool onEnd =
            lastZoneEnd_ &&
            QLineF(pressAt_, toScreen(lastZoneEnd_->x, lastZoneEnd_->y)).length() <= kPickPixels;
        drag_ = onEnd ? Drag::ZoneEnd : Drag::ZoneNew;
    } else if (tool_ == ScopeTool::Echoes) {
        echoFrom_ = echoAt(pressAt_);
        drag_ = echoFrom_ ? Drag::Echo : Drag::None;
    }
}

void ScopeView::mouseMoveEvent(QMouseEvent* e) {
    Q_EMIT positionHovered(fromScreen(e->position()));
    if (drag_ == Drag::None) return;
    dragAt_ = e->position();
    update();
}

void ScopeView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const Drag drag = std::exchange(drag_, Drag::None);
    const bool moved = QLineF(pressAt_, e->position()).length() >= kDragPixels;
    const Position at = fromScreen(e->position());
    if (at.distance > range_ * 1.05) return update();  // released off the scope
    switch (tool_) {
        case ScopeTool::Zones:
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
                Q_EMIT echoMoveRequested(*echoFrom_, at);
            } else if (drag == Drag::None && !moved) {
                Q_EMIT echoNewRequested(at);
            }
            break;
    }
    update();
}

void ScopeView::contextMenuEvent(QContextMenuEvent* e) {
    const QPointF p = e->pos();
    const Position at = fromScreen(p);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("scope_menu"));
    if (const auto number = targetAt(p)) {
        menu.addAction(tr("Edit target %1…").arg(*number), this,
                       [this, n = *number] { Q_EMIT targetEditRequested(n); });
        menu.addAction(tr("Delete target %1").arg(*number), this,
                       [this, n = *number] { Q_EMIT targetDeleteRequested(n); });
    }
    if (const auto echo = echoAt(p)) {
        menu.addAction(tr("Claim echo"), this,
                       [this, pos = *echo] { Q_EMIT echoClaimRequested(pos); });
    }
    const double k = radius_ / range_;
    for (const ZoneSegment& z : scene_.zones()) {
        if (SectorPath(centre_, z.nearDistance * k, z.farDistance * k, z.fromAzimuth, z.toAzimuth)
                .contains(p)) {
            menu.addAction(tr("Delete zone"), this, [this, at] { Q_EMIT zoneDeleteRequested(at); });
            break;
        }
    }
    if (menu.isEmpty()) return;
    menu.exec(e->globalPos());
}

}  // namespace rm
