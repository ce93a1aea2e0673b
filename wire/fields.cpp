/*
 * Converts positions and point, line and target data to and from codogram fields: each value is
 * divided by its field step, rounded by RoundHalfAway and written with WriteField, and the readers
 * multiply the raw codes back by the same steps. The builders start from a fresh record and set
 * the kind and RM tag, then the position with its form character in word 0 char 5, then their own
 * fields.
 */
#include "wire/fields.h"

#include <cmath>

namespace kr {
namespace {

constexpr double kPi = 3.1415926535;
constexpr double kCosCoarseStep = 0.0078125;
constexpr double kLengthCoarseStep = 6.4;
constexpr double kLengthFineStep = 0.1;
constexpr double kSpeedClassStep = 1.6;
constexpr double kRotationStep = 22.5;

}  // namespace

int64_t RoundHalfAway(double x) {
    // Values far beyond any field are clamped before the conversion so it stays defined.
    constexpr double kLimit = 9.0e18;
    if (std::isnan(x)) return 0;
    if (x > kLimit) return static_cast<int64_t>(kLimit);
    if (x < -kLimit) return -static_cast<int64_t>(kLimit);
    // Examples: 2.5 gives 3, -2.5 gives -3, 0 gives 0.
    return static_cast<int64_t>(x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
}

void WritePolarFields(Codogram& c, double azimuth, double distance) {
    // 100 distance units become code 500, and the 13-bit field tops out at 8191, about 1638 units.
    // An azimuth of 90 degrees gives 90 / 0.08783 = 1024.67, which is written as code 1025.
    WriteField(c, 1, 9, 21, RoundHalfAway(distance / kDistanceStep));
    WriteField(c, 2, 9, 20, RoundHalfAway(azimuth / kAzimuthStep));
}

void WriteCartesianFields(Codogram& c, double x, double y) {
    WriteField(c, 1, 8, 21, RoundHalfAway(y / kDistanceStep));
    WriteField(c, 2, 8, 21, RoundHalfAway(x / kDistanceStep));
}

void WritePosition(Codogram& c, double a, double b, int form) {
    if (form == kPolarForm) {
        c.set(0, 5);
        WritePolarFields(c, a, b);
    } else {
        c.set(0, 5, false);
        WriteCartesianFields(c, a, b);
    }
}

PolarPosition ReadPolar(const Codogram& c) {
    return {ReadField(c, 2, 9, 20) * kAzimuthStep, ReadField(c, 1, 9, 21) * kDistanceStep};
}

CartesianPosition ReadCartesian(const Codogram& c) {
    return {ReadField(c, 2, 8, 21) * kDistanceStep, ReadField(c, 1, 8, 21) * kDistanceStep};
}

bool IsPolarForm(const Codogram& c) {
    return c.isSet(0, 5);
}

Codogram MakePointCodogram(double a, double b, const std::array<uint8_t, 5>& chars, int rm,
                           double rotation, bool large, bool second, int form) {
    Codogram c;
    SetKind(c, kPoint);
    c.rm = rm;
    WritePosition(c, a, b, form);
    c.set(0, 6, large);
    c.set(0, 7, second);
    // Rotation 45 gives code 2. The five character slots take chars 0-7 of words 1 and 2 and all
    // of word 3, clear of the position fields, which start at char 8.
    WriteField(c, 0, 0, 4, RoundHalfAway(rotation / kRotationStep));
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto [word, first] = kCharSlots[i];
        WriteField(c, word, first, first + 7, chars[i]);
    }
    return c;
}

std::array<uint8_t, 5> ReadPointChars(const Codogram& c) {
    std::array<uint8_t, 5> chars{};
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto [word, first] = kCharSlots[i];
        chars[i] = static_cast<uint8_t>(ReadField(c, word, first, first + 7));
    }
    return chars;
}

PointFlags ReadPointFlags(const Codogram& c) {
    return {ReadField(c, 0, 0, 4) * kRotationStep, c.isSet(0, 6), c.isSet(0, 7)};
}

Codogram MakeLineCodogram(double a, double b, double angle, double length, int rm, int lineType,
                          bool lighting, int form) {
    Codogram c;
    SetKind(c, kLine);
    c.rm = rm;
    WritePosition(c, a, b, form);
    c.set(0, 7, lighting);
    WriteField(c, 0, 0, 4, lineType);

    const double theta = kPi * angle / 180;
    const double cosine = std::cos(theta);
    const double sine = std::sin(theta);
    const double absCos = std::fabs(cosine);
    // Example: 60 degrees gives |cos| 0.5, so k = 64 and f = 0, and |sin| 0.866 gives sineCode
    // 1774. The cap keeps k within its 7 characters.
    const int64_t k = std::min<int64_t>(static_cast<int64_t>(absCos / kCosCoarseStep), 127);
    const int64_t f = RoundHalfAway((absCos - k * kCosCoarseStep) * 2048);
    const int64_t sineCode = RoundHalfAway(std::fabs(sine) * 2048);

    // Example: length 20 gives L1 = 3 (19.2) and L2 = 8. Rounding L2 instead of truncating it
    // keeps a floating remainder just under 8 from becoming 7.
    const double l1 = std::trunc(length / kLengthCoarseStep);
    const int64_t l2 = RoundHalfAway((length - l1 * kLengthCoarseStep) / kLengthFineStep);

    WriteField(c, 1, 0, 7, RoundHalfAway(l1));
    WriteField(c, 2, 0, 5, l2);
    WriteField(c, 3, 1, 7, k);
    WriteField(c, 3, 9, 19, sineCode);
    WriteField(c, 3, 20, 23, f);
    // The codes hold magnitudes only; the signs go in these two characters.
    c.set(3, 0, cosine < 0);
    c.set(3, 8, sine < 0);
    return c;
}

// |cos| as k steps of 1/128 plus f of 1/2048 (word 3 chars 1-7 and 20-23), |sin| in 1/2048
// (chars 9-19), the signs in chars 0 and 8; the length as L1 steps of 6.4 (word 1 chars 0-7)
// plus L2 of 0.1 (word 2 chars 0-5).
LineFields ReadLineFields(const Codogram& c) {
    LineFields line;
    line.cosine = (c.isSet(3, 0) ? -1 : 1) *
                  (ReadField(c, 3, 1, 7) * kCosCoarseStep + ReadField(c, 3, 20, 23) / 2048.0);
    line.sine = (c.isSet(3, 8) ? -1 : 1) * (ReadField(c, 3, 9, 19) / 2048.0);
    line.length =
        ReadField(c, 1, 0, 7) * kLengthCoarseStep + ReadField(c, 2, 0, 5) * kLengthFineStep;
    line.lineType = int(ReadField(c, 0, 0, 4));
    line.lighting = c.isSet(0, 7);
    return line;
}

Codogram MakeTargetCodogram(const TargetFields& target, int rm, bool isNew) {
    Codogram c;
    SetKind(c, isNew ? kTargetNew : kTargetOther);
    c.rm = rm;
    // Targets are always written in polar form.
    WritePosition(c, target.azimuth, target.distance, kPolarForm);
    c.set(0, 0, target.marked);
    c.set(0, 1, false);
    WriteField(c, 0, 20, 23, target.number);
    // The speed class is divided by 1.6 and truncated, not rounded.
    WriteField(c, 3, 8, 10, static_cast<int64_t>(target.speedClass / kSpeedClassStep));
    WriteField(c, 2, 0, 2, target.kindCode);
    return c;
}

TargetReport ReadTarget(const Codogram& c) {
    TargetReport t;
    t.number = int(ReadField(c, 0, 20, 23));
    t.at = ReadPolar(c);
    t.marked = c.isSet(0, 0);
    // 666.0 comes back as code 3330 times 0.2. 13.0 was written as code 148, which reads back as
    // about 12.9993, within half an azimuth step of 13.0.
    t.deleted = std::fabs(t.at.distance - kDeletedDistance) < kDistanceStep / 2 &&
                std::fabs(t.at.azimuth - kDeletedAzimuth) < kAzimuthStep / 2;
    // The raw code, not multiplied back by 1.6.
    t.speedCode = int(ReadField(c, 3, 8, 10));
    t.kindCode = int(ReadField(c, 2, 0, 2));
    return t;
}

}  // namespace kr
