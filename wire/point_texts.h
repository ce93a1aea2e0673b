// The one- and two-character texts that KR's point codograms carry: the answer to a command
// (carried out or refused) and the echo mark with its age. KR writes them, the RM programs
// recognise them; both use these. Pure functions; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "wire/codogram.h"

namespace kr {

// The answer characters: "carried out" and "refused".
inline constexpr uint8_t kCarriedOut = 0x17;
inline constexpr uint8_t kRefused = 0x0A;

// The answer to a command in modes 0 and 1: a polar point at the command's position whose
// text is the one answer character.
Codogram MakeAnswerCodogram(double azimuth, double distance, bool carriedOut, int rm);
// A kind-3 point whose text is one answer character: true carried out, false refused;
// nothing when it is no answer.
std::optional<bool> AnswerOf(const Codogram& c);

// The echo character that starts an echo's text; the second character shows the age.
inline constexpr uint8_t kEchoChar = 0x62;
// The age an echo's text shows: below 4, 4, 5-6, 7, or an echo without owner.
enum class EchoAge { Young, Four, FiveSix, Seven, NoOwner, Unknown };
// The text of an echo of that age (Unknown writes the Young text).
std::array<uint8_t, 5> EchoText(EchoAge age);
// A kind-3 point whose text starts with the echo character: its age (Unknown for a mark
// that is none of the ages); nothing for any other codogram.
std::optional<EchoAge> EchoAgeOf(const Codogram& c);

}  // namespace kr
