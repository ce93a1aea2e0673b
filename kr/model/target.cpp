#include "kr/model/target.h"

#include <cmath>
#include <numbers>

namespace kr {

double AzimuthOf(double x, double y) {
    constexpr double kDeg = 180 / std::numbers::pi;
    if (x == 0 && y == 0) return 0;
    if (x == 0) return y > 0 ? 90 : 270;
    if (y == 0) return x > 0 ? 0 : 180;
    if (x > 0 && y > 0) return std::atan(y / x) * kDeg;
    if (x < 0 && y > 0) return 180 - std::atan(y / -x) * kDeg;
    if (x < 0 && y < 0) return 180 + std::atan(-y / -x) * kDeg;
    const double az = 360 - std::atan(-y / x) * kDeg;
    return az >= 360 ? 0 : az;  // a tiny negative y must not give 360
}

bool MoveTarget(Target& t, int64_t nowSeconds) {
    const int64_t dt = nowSeconds - t.updated;
    if (t.speed == 0 || dt < 1) return false;
    const double d = t.speed * static_cast<double>(dt) / 1000;
    const double a = std::numbers::pi * t.azimuth / 180;
    const double c = std::numbers::pi * t.course / 180;
    const double x = std::cos(a) * t.distance + std::cos(c) * d;
    const double y = std::sin(a) * t.distance + std::sin(c) * d;
    // Turn back only when heading further out: a target still beyond the limit on its way
    // back keeps its course, so it returns instead of turning on every move.
    const bool outX = std::fabs(x) > kTurnBackLimit && x * std::cos(c) > 0;
    const bool outY = std::fabs(y) > kTurnBackLimit && y * std::sin(c) > 0;
    if (outX || outY) {
        t.course -= 180;
        if (t.course < 0) t.course += 360;  // same direction, kept in 0..360
    }
    t.distance = std::sqrt(x * x + y * y);
    t.azimuth = AzimuthOf(x, y);
    t.updated = nowSeconds;
    t.reported = 0;
    return true;
}

}  // namespace kr
