// The one mapping between the scope's screen and KR's plane. The face is a disc of `radius`
// pixels around `faceCentre`; its centre shows the plane point `centre` (the station is the
// plane's origin) and its edge lies `range` distance units from that point. x of the plane
// runs up the screen (azimuth 0) and y to the right (azimuth 90). Painting, picking, the
// edge marks and measuring all go through it. Plain value type.
#pragma once

#include <QLineF>
#include <QPointF>
#include <optional>

#include "rm/decoder.h"

namespace rm {

inline constexpr double kMinViewRange = 50;
inline constexpr double kMaxViewRange = 8191 * 0.2;  // 1638.2, the polar distance field's end
inline constexpr double kZoomStep = 1.25;             // one wheel notch or key press

// Bearing (0-360, clockwise from azimuth 0) and distance from one plane point to another.
struct BearingRange {
    double bearing = 0, range = 0;
};
BearingRange BearingRangeBetween(double x1, double y1, double x2, double y2);

class ViewTransform {
public:
    void setFace(QPointF faceCentre, double radius);
    // Clamped to kMinViewRange..kMaxViewRange.
    void setRange(double range);
    // Clamped so that the centre stays within kMaxViewRange of the station.
    void setCentre(double x, double y);

    QPointF faceCentre() const { return face_; }
    double radius() const { return radius_; }
    double range() const { return range_; }
    double centreX() const { return cx_; }
    double centreY() const { return cy_; }
    bool centredOnStation() const { return cx_ == 0 && cy_ == 0; }
    double pixelsPerUnit() const { return radius_ / range_; }

    QPointF toScreen(double x, double y) const;
    QPointF station() const { return toScreen(0, 0); }
    // The plane point under a screen point, with its azimuth and distance from the station.
    Position fromScreen(QPointF p) const;
    // Within `slack` pixels of the face.
    bool onFace(QPointF p, double slack = 1) const;
    // The part of a screen segment that lies on the face; nothing when none does.
    std::optional<QLineF> clipToFace(QLineF segment) const;
    // The screen point `pixels` from the station towards `azimuth`.
    QPointF fromStation(double azimuth, double pixels) const;
    // The screen point `pixels` from the face centre towards `azimuth`.
    QPointF fromFaceCentre(double azimuth, double pixels) const;
    // Where something off the face at screen point `p` is marked: `inset` pixels inside the
    // face edge, in its direction from the face centre; nothing when `p` is on the face.
    std::optional<QPointF> edgeMark(QPointF p, double inset) const;
    // The farthest any point of the face lies from the station, in pixels.
    double farthestFacePixels() const;

    // One zoom step in (`steps` > 0) or out about a screen point, which keeps showing the
    // same plane point.
    void zoomAbout(QPointF anchor, int steps);
    void zoomAbout(QPointF anchor, double newRange);
    // Moves the picture by a screen offset (a drag of the middle button).
    void panPixels(QPointF delta);
    // The spacing of the range rings for the range: about four rings across the face.
    double ringStep() const;

private:
    QPointF face_{0, 0};
    double radius_ = 1;
    double range_ = kMaxViewRange;
    double cx_ = 0, cy_ = 0;
};

}  // namespace rm
