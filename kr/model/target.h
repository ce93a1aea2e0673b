// A target of the shared Targets list and its motion. Plain value type; the list and its
// mutex live in ModelState.
#pragma once

#include <array>
#include <cstdint>

#include "kr/model/beam.h"

namespace kr {

struct Target {
    // Beam flag of the beam test, per RM slot (RmSlot): each RM's beam starts its own pass.
    std::array<bool, kRmSlots> seen{};
    double azimuth = 0;     // degrees
    double distance = 0;    // distance units
    double speedClass = 0;  // 1.6, 3.2 or 6.4
    int64_t updated = 0;    // seconds of the model clock at the last move or creation
    bool marked = false;    // sent in word 0 char 0
    uint32_t reported = 0;  // bit r: the current position went to RM r
    int number = 0;         // 1-15
    int owner = 0;          // target group an RM must have to receive the target
    int level = 0;          // 0-300, steps of 10
    int course = 0;         // degrees, 0-360, steps of 10
    int speed = 0;          // 0-2000, distance units per 1000 s
    int kindCode = 1;       // 1-7

    // The deletion marker: a target sent once at distance 666.0, azimuth 13.0, then removed.
    static constexpr double kDeletedDistance = 666.0;
    static constexpr double kDeletedAzimuth = 13.0;
    bool isDeletionMarker() const {
        return distance == kDeletedDistance && azimuth == kDeletedAzimuth;
    }
};

// Beyond this |x| or |y| a moving target turns back.
inline constexpr double kTurnBackLimit = 1638.4;

// Moves the target for the whole seconds since `updated`: nothing when speed is 0 or no
// whole second has passed; otherwise the new point, course reversed past the limit,
// `updated` = now and `reported` cleared. Returns whether it moved.
bool MoveTarget(Target& t, int64_t nowSeconds);

// Direction of (x, y) in degrees from the x axis toward the y axis, in [0, 360).
double AzimuthOf(double x, double y);

}  // namespace kr
