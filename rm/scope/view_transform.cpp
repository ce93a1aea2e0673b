/*
 * Maps between screen pixels and plane units: toScreen scales the offset from the view centre by
 * radius/range and turns plane x up and plane y right, and fromScreen undoes that with the reverse
 * factor. Zoom and pan change only the range and centre, and they do so through the clamping
 * setters, so every change stays within kMinViewRange..kMaxViewRange and keeps the centre within
 * kMaxViewRange of the station. The helpers for clipping, edge marks and rays from the station or
 * face centre work purely in pixels.
 */
#include "rm/scope/view_transform.h"

#include <algorithm>
#include <cmath>

namespace rm {
namespace {

double Radians(double degrees) {
    return degrees * M_PI / 180;
}

double AzimuthOf(double x, double y) {
    if (x == 0 && y == 0) return 0;
    // Passing y before x measures from plane x (azimuth 0) towards plane y (azimuth 90); negative
    // angles are wrapped, so (x 0, y -1) gives -90 and then 270.
    const double a = std::atan2(y, x) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

// Ring spacings in distance units; the full range of 1638.2 gets rings every 400.
constexpr double kRingSteps[] = {5, 10, 20, 25, 50, 100, 200, 250, 400, 500};

}  // namespace

BearingRange BearingRangeBetween(double x1, double y1, double x2, double y2) {
    return {AzimuthOf(x2 - x1, y2 - y1), std::hypot(x2 - x1, y2 - y1)};
}

void ViewTransform::setFace(QPointF faceCentre, double radius) {
    face_ = faceCentre;
    radius_ = std::max(1.0, radius);
}

void ViewTransform::setRange(double range) {
    range_ = std::clamp(range, kMinViewRange, kMaxViewRange);
}

void ViewTransform::setCentre(double x, double y) {
    const double d = std::hypot(x, y);
    // A centre beyond the limit is pulled back along its own direction, so (2000, 0) becomes
    // (1638.2, 0).
    const double k = d > kMaxViewRange ? kMaxViewRange / d : 1;
    cx_ = x * k;
    cy_ = y * k;
}

QPointF ViewTransform::toScreen(double x, double y) const {
    const double k = pixelsPerUnit();
    // Screen y grows downward, so plane x is subtracted to make it run up the face.
    return {face_.x() + (y - cy_) * k, face_.y() - (x - cx_) * k};
}

Position ViewTransform::fromScreen(QPointF p) const {
    const double k = range_ / radius_;
    const double x = cx_ + (face_.y() - p.y()) * k, y = cy_ + (p.x() - face_.x()) * k;
    return {true, AzimuthOf(x, y), std::hypot(x, y), x, y};
}

bool ViewTransform::onFace(QPointF p, double slack) const {
    const QPointF d = p - face_;
    return QPointF::dotProduct(d, d) <= (radius_ + slack) * (radius_ + slack);
}

std::optional<QLineF> ViewTransform::clipToFace(QLineF segment) const {
    // Points p1 + t (p2 - p1) with t in 0..1 that lie within the circle.
    const QPointF d = segment.p2() - segment.p1(), f = segment.p1() - face_;
    const double a = QPointF::dotProduct(d, d);
    const double b = 2 * QPointF::dotProduct(f, d);
    const double c = QPointF::dotProduct(f, f) - radius_ * radius_;
    // A zero-length segment is a single point, kept whole only when it lies inside the circle.
    if (a == 0) return c <= 0 ? std::optional<QLineF>(segment) : std::nullopt;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return std::nullopt;
    const double root = std::sqrt(disc);
    // The roots are the circle crossings; clamping them to 0..1 keeps only the part inside the
    // segment, and t1 > t2 means the crossings lie wholly before or after it.
    const double t1 = std::max(0.0, (-b - root) / (2 * a));
    const double t2 = std::min(1.0, (-b + root) / (2 * a));
    if (t1 > t2) return std::nullopt;
    return QLineF(segment.p1() + d * t1, segment.p1() + d * t2);
}

QPointF ViewTransform::fromStation(double azimuth, double pixels) const {
    const QPointF s = station();
    const double a = Radians(azimuth);
    return {s.x() + std::sin(a) * pixels, s.y() - std::cos(a) * pixels};
}

QPointF ViewTransform::fromFaceCentre(double azimuth, double pixels) const {
    const double a = Radians(azimuth);
    return {face_.x() + std::sin(a) * pixels, face_.y() - std::cos(a) * pixels};
}

std::optional<QPointF> ViewTransform::edgeMark(QPointF p, double inset) const {
    if (onFace(p, 0)) return std::nullopt;
    const QPointF d = p - face_;
    const double length = std::hypot(d.x(), d.y());
    // p is more than radius_ (at least 1) from the centre here, so length is never zero.
    return face_ + d * ((radius_ - inset) / length);
}

double ViewTransform::farthestFacePixels() const {
    const QPointF d = station() - face_;
    return std::hypot(d.x(), d.y()) + radius_;
}

void ViewTransform::zoomAbout(QPointF anchor, int steps) {
    // Each positive step divides the range by 1.25: range 1000 with steps 2 asks for 640.
    zoomAbout(anchor, range_ * std::pow(kZoomStep, -steps));
}

void ViewTransform::zoomAbout(QPointF anchor, double newRange) {
    const Position under = fromScreen(anchor);
    setRange(newRange);
    // Put the plane point back under the anchor.
    const Position now = fromScreen(anchor);
    // The shift is measured after setRange, so a clamped range still keeps the anchor; a clamp in
    // setCentre can leave it slightly off.
    setCentre(cx_ + under.x - now.x, cy_ + under.y - now.y);
}

void ViewTransform::panPixels(QPointF delta) {
    const double k = range_ / radius_;
    // A drag to the right lowers the centre's y, so the picture moves with the pointer.
    setCentre(cx_ + delta.y() * k, cy_ - delta.x() * k);
}

double ViewTransform::ringStep() const {
    // Aims a little under a quarter of the range: 1638.2 wants about 397.2 and gets 400, and 50
    // wants 12.125 and gets 20; anything above the largest step gets 500.
    const double wanted = range_ / 4 * 0.97;
    for (double step : kRingSteps) {
        if (step >= wanted) return step;
    }
    return kRingSteps[std::size(kRingSteps) - 1];
}

}  // namespace rm
