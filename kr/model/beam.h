// The sweep's beam as one RM sees it: the beam offset of a point and the two windows of the
// beam test (targets) and the echo generator, and the slot that keeps per-RM beam state.
// Pure functions; safe from any thread.
#pragma once

#include <cmath>

namespace kr {

// Beam state is kept per RM number, so that RMs with different azimuth offsets each see
// their own passes: slots 1-5 for RMs 1-5, slot 0 for any other number.
inline constexpr int kRmSlots = 6;
inline int RmSlot(int rm) {
    return rm >= 1 && rm <= 5 ? rm : 0;
}

// r = azimuth - angle + 90, brought into 0..360 so that the windows follow the sweep for any
// angle (the sweep angle plus an RM's offset runs up to 359 + 360).
inline double BeamOffset(double azimuth, int angle) {
    const double r = std::fmod(azimuth - angle + 90, 360.0);
    return r < 0 ? r + 360 : r;
}

// The beam test looks at a target while 300 < r < 330.
inline bool InTargetWindow(double r) {
    return r > 300 && r < 330;
}
// The echo generator shows an echo while 0 <= r <= 30.
inline bool InEchoWindow(double r) {
    return r >= 0 && r <= 30;
}

}  // namespace kr
