// An echo of the shared Echoes list: a short-lived mark that the beam makes on a target in a
// capture zone or an RM places by command, aged by the passes of the beam. Plain value type;
// the list and its mutex live in ModelState. The helpers work on a list the caller holds
// under its mutex.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    int owner = 0;      // RM number, 0 for none
    int passes = 0;     // pass counter: beam flag going from clear to set
    int changedAt = 0;  // pass counter at the last position change
    bool beam = false;  // the beam is on the echo
    uint8_t extra = 0;

    int age() const { return passes - changedAt; }
};

// "Near": within this distance in both x and y.
inline constexpr double kNearLimit = 10.0;
// Bound on the list, so neither commands nor the beam can grow it without limit.
inline constexpr size_t kMaxEchoes = 1000;

double PolarX(double azimuth, double distance);
double PolarY(double azimuth, double distance);

// A position change: the previous position is kept beside the new one and the counter noted.
void MoveEcho(Echo& e, double azimuth, double distance);
// A new echo at the position (no position change yet: age 0).
Echo MakeEcho(uint64_t id, double azimuth, double distance, int owner);
// The first echo within kNearLimit of (x, y) in both coordinates, or null.
Echo* FindNearEcho(std::vector<Echo>& echoes, double x, double y);
Echo* FindEchoById(std::vector<Echo>& echoes, uint64_t id);

// Beam window for echoes: r = azimuth - angle + 90, plus 360 once when negative.
double BeamOffset(double azimuth, int angle);

// The age text that an echo sends while the beam is on it, or false when it is to be removed.
bool EchoAgeText(const Echo& e, std::array<uint8_t, 5>& chars);

}  // namespace kr
