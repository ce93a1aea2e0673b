/*
 * Placement, lookup and ageing of echoes: place keeps the polar and Cartesian positions in step,
 * MoveEcho restarts every RM's age count, and EchoAgeText turns that count into a text or a
 * removal.
 */
#include "kr/model/echo.h"

#include <cmath>
#include <numbers>

#include "wire/point_texts.h"

namespace kr {

double PolarX(double azimuth, double distance) {
    // Azimuth in degrees from the x axis: azimuth 90 at distance 10 gives x ≈ 0, y = 10.
    return std::cos(std::numbers::pi * azimuth / 180) * distance;
}

double PolarY(double azimuth, double distance) {
    return std::sin(std::numbers::pi * azimuth / 180) * distance;
}

namespace {
void place(Echo& e, double azimuth, double distance) {
    e.azimuth = azimuth;
    e.distance = distance;
    e.x = PolarX(azimuth, distance);
    e.y = PolarY(azimuth, distance);
}
}  // namespace

void MoveEcho(Echo& e, double azimuth, double distance) {
    place(e, azimuth, distance);
    e.fixes[0] = e.fixes[1];
    e.fixes[1] = {e.x, e.y, e.passes[RmSlot(e.owner)]};
    // The whole array is copied, so the age becomes 0 for every slot, not only the owner's.
    e.changedAt = e.passes;
}

Echo MakeEcho(uint64_t id, double azimuth, double distance, int owner) {
    Echo e;
    e.id = id;
    e.owner = owner;
    place(e, azimuth, distance);
    e.fixes[0] = e.fixes[1] = {e.x, e.y, 0};
    return e;
}

Echo* FindNearEcho(std::vector<Echo>& echoes, double x, double y) {
    for (Echo& e : echoes) {
        // A square, not a circle; the first match in list order wins.
        if (std::fabs(e.x - x) <= kNearLimit && std::fabs(e.y - y) <= kNearLimit) return &e;
    }
    return nullptr;
}

Echo* FindEchoById(std::vector<Echo>& echoes, uint64_t id) {
    if (id == 0) return nullptr;
    for (Echo& e : echoes) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

bool EchoAgeText(const Echo& e, int slot, std::array<uint8_t, 5>& chars) {
    const int age = e.age(slot);
    EchoAge shown = EchoAge::Young;
    // Ownerless echoes show through age 1; owned ones are Young at 0-3, then Four, FiveSix and
    // Seven, and are removed after that.
    if (e.owner == 0) {
        if (age > 1) return false;
        shown = EchoAge::NoOwner;
    } else if (age == 4) {
        shown = EchoAge::Four;
    } else if (age == 5 || age == 6) {
        shown = EchoAge::FiveSix;
    } else if (age == 7) {
        shown = EchoAge::Seven;
    } else if (age > 7) {
        return false;
    }
    chars = EchoText(shown);
    return true;
}

}  // namespace kr
