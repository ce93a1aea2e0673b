// Capture zones: the sector test, the zone list operations the interpreter uses, and the zone
// display (the outline of a session's zones as kind 11/12/13 codograms). Pure functions over
// a session's zone list; the caller owns the list (guarded by its session lock).
#pragma once

#include <vector>

#include "kr/model/server_state.h"
#include "wire/codogram.h"

namespace kr {

// Bound on one session's zones, so a stream of commands cannot grow the list without limit.
inline constexpr size_t kMaxZones = 100;

// Brings an azimuth into 0..360 (add 360 while below 0, subtract while 360 or more).
double NormalizeAzimuth(double azimuth);
// a1 < a2: a1 <= az <= a2; a1 >= a2: az >= a1 or az <= a2 (equal ends cover the circle).
bool InSector(double a1, double a2, double azimuth);
// Azimuth in the zone's sector and distance between d1 and d2, taken in either order.
bool InZone(const Zone& z, double azimuth, double distance);
bool InAnyZone(const std::vector<Zone>& zones, double azimuth, double distance);

// A zone from (a1, d1) to (a2, d2), azimuths normalised.
Zone MakeZone(double a1, double d1, double a2, double d2);
// Removes the first zone containing the point; false when none does.
bool RemoveZoneAt(std::vector<Zone>& zones, double azimuth, double distance);

// One outline segment: sector p..q, distances nearer..farther.
struct ZoneSegment {
    double p = 0, q = 0, nearer = 0, farther = 0;
};
// The merged outline of the zones, sector by sector.
std::vector<ZoneSegment> ZoneOutline(const std::vector<Zone>& zones);
// The zone display for RM rm: a kind-11 marker, then a kind-12 and a kind-13 point for each
// segment.
std::vector<Codogram> ZoneDisplayCodograms(const std::vector<Zone>& zones, int rm);

}  // namespace kr
