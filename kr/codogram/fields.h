// Position fields and the point, line and target codograms that KR builds. Every number goes
// through WriteField / ReadField (right-aligned, capped); values are rounded half away from
// zero first. Pure functions; safe from any thread.
#pragma once

#include <array>
#include <cstdint>

#include "kr/codogram/codogram.h"

namespace kr {

inline constexpr double kDistanceStep = 0.2;
inline constexpr double kAzimuthStep = 0.08783333333333333;
inline constexpr int kPolarForm = 2;  // form argument of the builders: 2 polar, else Cartesian

// Half away from zero: x > 0 gives trunc(x + 0.5), otherwise trunc(x - 0.5).
int64_t RoundHalfAway(double x);

struct PolarPosition {
    double azimuth = 0;   // degrees
    double distance = 0;  // distance units (step 0.2)
};

struct CartesianPosition {
    double x = 0, y = 0;
};

// Distance (word 1 chars 9-21) and azimuth (word 2 chars 9-20) without the form character.
void WritePolarFields(Codogram& c, double azimuth, double distance);
// Y (word 1 chars 8-21) and X (word 2 chars 8-21) without the form character.
void WriteCartesianFields(Codogram& c, double x, double y);
// A point position in either form, with the form character (word 0 char 5, '1' polar):
// polar takes a = azimuth, b = distance; Cartesian a = X, b = Y.
void WritePosition(Codogram& c, double a, double b, int form);

PolarPosition ReadPolar(const Codogram& c);
CartesianPosition ReadCartesian(const Codogram& c);

// Kind 3 point: position, rotation code round(rotation / 22.5) in word 0 chars 0-4, the large
// and second flags in word 0 chars 6 and 7, and five 8-bit characters in their slots.
Codogram MakePointCodogram(double a, double b, const std::array<uint8_t, 5>& chars, int rm,
                           double rotation, bool large, bool second, int form);

// Kind 5 line from a start point: type, lighting, the length split into 6.4 steps (L1) and
// 0.1 steps (L2), |cos| as coarse k and fine f parts, |sin| as an 11-bit code, sign bits.
Codogram MakeLineCodogram(double a, double b, double angle, double length, int rm, int lineType,
                          bool lighting, int form);

// The text characters of a point codogram (slots in character order).
std::array<uint8_t, 5> ReadPointChars(const Codogram& c);

struct Target;
// Kind 6 (isNew) or 7 target codogram: polar position, marked flag, number, speed class and
// kind code.
Codogram MakeTargetCodogram(const Target& target, int rm, bool isNew);

}  // namespace kr
