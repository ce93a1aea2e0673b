// A target of the shared Targets list and its motion: the fields its codogram carries
// (TargetFields) and the model's own state. Plain value type; the list and its mutex live in
// ModelState.
#pragma once

#include <array>
#include <cstdint>

#include "kr/model/beam.h"
#include "wire/fields.h"

namespace kr {

struct Target : TargetFields {
    // Beam flag of the beam test, per RM slot (RmSlot): each RM's beam starts its own pass.
    std::array<bool, kRmSlots> seen{};
    int64_t updated = 0;    // seconds of the model clock at the last move or creation
    uint32_t reported = 0;  // bit r: the current position went to RM r
    int owner = 0;          // target group an RM must have to receive the target
    int level = 0;          // 0-300, steps of 10
    int course = 0;         // degrees, 0-360, steps of 10
    int speed = 0;          // 0-2000, distance units per 1000 s

    // Set to the deletion marker's position (kDeletedDistance, kDeletedAzimuth), a target is
    // sent once more and then removed.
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
