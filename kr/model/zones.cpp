/*
 * Handles the geometry of capture zones in polar terms: azimuths are brought into [0, 360) and
 * tested against sectors that may wrap through 0, and distances against an unordered pair.
 * ZoneOutline cuts the circle at every zone edge, gathers for each piece between cuts the distance
 * ranges of the zones covering it, and merges them. ZoneDisplayCodograms turns that outline into
 * one marker codogram followed by start and end point codograms for one RM.
 */
#include "kr/model/zones.h"

#include <algorithm>
#include <cmath>

#include "wire/fields.h"

namespace kr {

double NormalizeAzimuth(double azimuth) {
    // NaN and infinities give 0 rather than propagating into the sector tests.
    if (!std::isfinite(azimuth)) return 0;
    azimuth = std::fmod(azimuth, 360.0);  // same result as repeated steps, without the loop
    if (azimuth < 0) azimuth += 360;
    // fmod keeps the sign, so a tiny negative input plus 360 can round to exactly 360; this brings
    // it back to 0.
    if (azimuth >= 360) azimuth -= 360;
    return azimuth;
}

bool InSector(double a1, double a2, double azimuth) {
    const double az = NormalizeAzimuth(azimuth);
    // With a1 350 and a2 10, azimuths 5 and 355 are inside and 180 is not. Equal ends make the
    // second test true for every azimuth.
    return a1 < a2 ? (a1 <= az && az <= a2) : (az >= a1 || az <= a2);
}

bool InZone(const Zone& z, double azimuth, double distance) {
    const auto [nearer, farther] = std::minmax(z.d1, z.d2);
    return InSector(z.a1, z.a2, azimuth) && nearer <= distance && distance <= farther;
}

bool InAnyZone(const std::vector<Zone>& zones, double azimuth, double distance) {
    return std::any_of(zones.begin(), zones.end(),
                       [&](const Zone& z) { return InZone(z, azimuth, distance); });
}

Zone MakeZone(double a1, double d1, double a2, double d2) {
    return {d1, d2, NormalizeAzimuth(a1), NormalizeAzimuth(a2)};
}

bool RemoveZoneAt(std::vector<Zone>& zones, double azimuth, double distance) {
    // Only the first matching zone in list order is removed, even when several overlap the point.
    const auto it = std::find_if(zones.begin(), zones.end(),
                                 [&](const Zone& z) { return InZone(z, azimuth, distance); });
    if (it == zones.end()) return false;
    zones.erase(it);
    return true;
}

namespace {

// A zone covers the piece p..q when both ends and the middle lie in its sector. For the wrapping
// piece (p > q, last break round to the first) the arithmetic middle lands on the opposite side of
// the circle, so it must lie outside: p 350, q 10 gives mid 180.
bool covers(const Zone& z, double p, double q) {
    const double mid = (p + q) / 2;
    if (p <= q)
        return InSector(z.a1, z.a2, p) && InSector(z.a1, z.a2, q) && InSector(z.a1, z.a2, mid);
    return InSector(z.a1, z.a2, p) && InSector(z.a1, z.a2, q) && !InSector(z.a1, z.a2, mid);
}

void appendMerged(std::vector<std::pair<double, double>>& ranges, double p, double q,
                  std::vector<ZoneSegment>& out) {
    // Sorting by near distance lets one pass merge overlapping or touching ranges.
    std::sort(ranges.begin(), ranges.end());
    if (ranges.empty()) return;
    auto current = ranges.front();
    const auto close = [&] {
        out.push_back({NormalizeAzimuth(p), NormalizeAzimuth(q), current.first, current.second});
    };
    for (size_t i = 1; i < ranges.size(); ++i) {
        // Ranges (10, 20), (15, 30) and (40, 50) become two segments, 10-30 and 40-50, both over
        // the same piece p..q.
        if (ranges[i].first <= current.second) {
            current.second = std::max(current.second, ranges[i].second);
        } else {
            close();
            current = ranges[i];
        }
    }
    close();
}

}  // namespace

std::vector<ZoneSegment> ZoneOutline(const std::vector<Zone>& zones) {
    std::vector<double> breaks;
    for (const Zone& z : zones) {
        breaks.push_back(z.a1);
        breaks.push_back(z.a2);
    }
    std::sort(breaks.begin(), breaks.end());
    // Duplicate edges are removed so no empty piece of zero width is produced.
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    std::vector<ZoneSegment> out;
    if (breaks.empty()) return out;

    // The wrapping piece from the last break round to the first is listed first, then each piece
    // between neighbouring breaks.
    std::vector<std::pair<double, double>> sectors{{breaks.back(), breaks.front()}};
    for (size_t k = 1; k < breaks.size(); ++k) sectors.emplace_back(breaks[k - 1], breaks[k]);

    std::vector<std::pair<double, double>> ranges;
    for (const auto& [p, q] : sectors) {
        ranges.clear();
        for (const Zone& z : zones) {
            if (covers(z, p, q)) ranges.push_back(std::minmax(z.d1, z.d2));
        }
        appendMerged(ranges, p, q, out);
    }
    return out;
}

std::vector<Codogram> ZoneDisplayCodograms(const std::vector<Zone>& zones, int rm) {
    // The marker is always first, so an empty zone list still yields one codogram.
    std::vector<Codogram> out{MakeMarkerCodogram(kZoneDisplay, rm)};
    const auto point = [rm](int kind, double azimuth, double distance) {
        Codogram c = MakeMarkerCodogram(kind, rm);
        // The azimuth is shifted by 90, truncated and wrapped: 300.7 becomes 390.7, then 390, then
        // 30.
        const double shown = std::fmod(std::trunc(azimuth + 90), 360.0);
        WritePosition(c, shown, distance, kPolarForm);
        return c;
    };
    for (const ZoneSegment& s : ZoneOutline(zones)) {
        out.push_back(point(kZoneStart, s.p, s.nearer));
        out.push_back(point(kZoneEnd, s.q, s.farther));
    }
    return out;
}

}  // namespace kr
