/*
 * Builds and recognises the answer and echo texts of point codograms. The builders put one or two
 * characters in the first slots of a polar point codogram; the recognisers accept only kind 3
 * records whose remaining characters are zero.
 */
#include "wire/point_texts.h"

#include "wire/fields.h"

namespace kr {
namespace {

struct AgeMark {
    EchoAge age;
    uint8_t mark;
};
// Each age has its own second character; EchoText and EchoAgeOf search this table in opposite
// directions.
constexpr AgeMark kAgeMarks[] = {
    {EchoAge::Young, 0x00}, {EchoAge::Four, 0x0B},    {EchoAge::FiveSix, 0x13},
    {EchoAge::Seven, 0x1E}, {EchoAge::NoOwner, 0x0D},
};

bool OnlyFirstChars(const std::array<uint8_t, 5>& chars, int used) {
    for (int i = used; i < 5; ++i) {
        if (chars[i] != 0) return false;
    }
    return true;
}

}  // namespace

Codogram MakeAnswerCodogram(double azimuth, double distance, bool carriedOut, int rm) {
    const std::array<uint8_t, 5> text{carriedOut ? kCarriedOut : kRefused, 0, 0, 0, 0};
    // Rotation 0, no large or second flag, polar form at the command's position.
    return MakePointCodogram(azimuth, distance, text, rm, 0, false, false, kPolarForm);
}

std::optional<bool> AnswerOf(const Codogram& c) {
    if (GetKind(c) != kPoint) return std::nullopt;
    const std::array<uint8_t, 5> chars = ReadPointChars(c);
    if (!OnlyFirstChars(chars, 1)) return std::nullopt;
    if (chars[0] == kCarriedOut) return true;
    if (chars[0] == kRefused) return false;
    return std::nullopt;
}

std::array<uint8_t, 5> EchoText(EchoAge age) {
    std::array<uint8_t, 5> chars{kEchoChar, 0, 0, 0, 0};
    for (const AgeMark& m : kAgeMarks) {
        if (m.age == age) chars[1] = m.mark;
    }
    return chars;
}

std::optional<EchoAge> EchoAgeOf(const Codogram& c) {
    if (GetKind(c) != kPoint) return std::nullopt;
    const std::array<uint8_t, 5> chars = ReadPointChars(c);
    // Non-zero characters after the second make the record no echo at all, rather than Unknown.
    if (chars[0] != kEchoChar || !OnlyFirstChars(chars, 2)) return std::nullopt;
    for (const AgeMark& m : kAgeMarks) {
        if (m.mark == chars[1]) return m.age;
    }
    return EchoAge::Unknown;
}

}  // namespace kr
