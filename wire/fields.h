// Position fields and the point, line and target codograms that KR builds, each writer with
// the reader the RM programs decode it with. Every number goes through WriteField / ReadField
// (right-aligned, capped); values are rounded half away from zero first. Pure functions; safe
// from any thread.
#pragma once

#include <array>
#include <cstdint>

#include "wire/codogram.h"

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
// The form character: the position is polar.
bool IsPolarForm(const Codogram& c);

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
// A point's rotation in degrees (its code times 22.5), large and second flags.
struct PointFlags {
    double rotation = 0;
    bool large = false, second = false;
};
PointFlags ReadPointFlags(const Codogram& c);

// A line's fields as written: signed cosine and sine of its angle, length, type, lighting.
struct LineFields {
    double cosine = 1, sine = 0, length = 0;
    int lineType = 0;
    bool lighting = false;
};
LineFields ReadLineFields(const Codogram& c);

// What a target codogram carries, as KR's model holds it.
struct TargetFields {
    double azimuth = 0;     // degrees
    double distance = 0;    // distance units
    double speedClass = 0;  // 1.6, 3.2 or 6.4
    bool marked = false;    // sent in word 0 char 0
    int number = 0;         // 1-15
    int kindCode = 1;       // 1-7
};

// The deletion marker: a target sent once at distance 666.0, azimuth 13.0, then removed.
inline constexpr double kDeletedDistance = 666.0;
inline constexpr double kDeletedAzimuth = 13.0;

// Kind 6 (isNew) or 7 target codogram: polar position, marked flag, number, speed class and
// kind code.
Codogram MakeTargetCodogram(const TargetFields& target, int rm, bool isNew);

// A target codogram (kinds 6 and 7) as an RM reads it.
struct TargetReport {
    int number = 0;
    PolarPosition at;
    bool marked = false;
    bool deleted = false;  // the deletion marker, within half a field step
    int speedCode = 0;     // word 3 chars 8-10: speed class / 1.6 (1, 2 or 4)
    int kindCode = 0;      // word 2 chars 0-2
};
TargetReport ReadTarget(const Codogram& c);

}  // namespace kr
