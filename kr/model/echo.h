// An echo of the shared Echoes list: a short-lived mark that the beam makes on a target in a
// capture zone or an RM places by command, aged by the passes of the beam. Plain value type;
// the list and its mutex live in ModelState. The helpers work on a list the caller holds
// under its mutex.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kr/model/beam.h"

namespace kr {

struct Echo {
    struct Fix {
        double x = 0, y = 0;
        int counter = 0;  // pass counter when this position was taken
    };
    uint64_t id = 0;             // unique, so the editing state can name an echo safely
    std::array<Fix, 2> fixes{};  // previous and current position with their counters
    double x = 0, y = 0;         // current position, Cartesian
    double distance = 0, azimuth = 0;
    int owner = 0;  // RM number, 0 for none
    // Per RM slot (RmSlot): the beam of that RM is on the echo; its pass counter (the beam
    // flag going from clear to set); the counter at the last position change. Each RM thus
    // counts the turns of its own beam, whatever the other RMs' offsets.
    std::array<bool, kRmSlots> beam{};
    std::array<int, kRmSlots> passes{};
    std::array<int, kRmSlots> changedAt{};
    uint8_t extra = 0;

    // The age in turns of one RM's beam: its passes since the last position change.
    int age(int slot) const { return passes[slot] - changedAt[slot]; }
};

// "Near": within this distance in both x and y.
inline constexpr double kNearLimit = 10.0;
// Bound on the list, so neither commands nor the beam can grow it without limit.
inline constexpr size_t kMaxEchoes = 1000;

double PolarX(double azimuth, double distance);
double PolarY(double azimuth, double distance);

// A position change: the previous position is kept beside the new one (with the owner's pass
// counter) and every RM's counter is noted, so the age starts again for all of them.
void MoveEcho(Echo& e, double azimuth, double distance);
// A new echo at the position (no position change yet: age 0).
Echo MakeEcho(uint64_t id, double azimuth, double distance, int owner);
// The first echo within kNearLimit of (x, y) in both coordinates, or null.
Echo* FindNearEcho(std::vector<Echo>& echoes, double x, double y);
Echo* FindEchoById(std::vector<Echo>& echoes, uint64_t id);

// The age text that an echo shows under the beam of the RM in `slot`, or false when the age
// that RM counts is past the echo's life and the echo is to be removed.
bool EchoAgeText(const Echo& e, int slot, std::array<uint8_t, 5>& chars);

}  // namespace kr
