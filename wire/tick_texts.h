// The five text codograms (types 11 to 15) that a session in mode 0, 3 or 4 queues on every
// tick: fixed texts, the connected RMs and the server's running time; and the readers of the
// two that carry values, for the RM programs. Pure functions.
#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "wire/codogram.h"

namespace kr {

using TextChars = std::array<uint8_t, 10>;

inline constexpr int kFirstTickText = 11;
inline constexpr int kStationsTextType = 14;
inline constexpr int kUptimeTextType = 15;
inline constexpr int kLastTickText = 15;

// Type 14: 0x0F, space, 0x17, space, one byte per RM 1-5 (its number when connected, the
// number plus 64 when not), space.
TextChars StationsText(const std::array<bool, 5>& connected);
// Type 15: the running time written as six digits of hours, two of minutes and two of
// seconds, each digit as its value with '0' written as 10. Hours are not limited to a byte;
// past 999999 hours they stay at 999999.
TextChars UptimeText(qint64 seconds);
// Which of RMs 1-5 a type-14 text shows connected; nothing when it does not follow the form.
std::optional<std::array<bool, 5>> ReadStationsText(const TextChars& text);
// The running time in seconds a type-15 text shows; nothing when its bytes are not ten digit
// codes.
std::optional<qint64> ReadUptimeText(const TextChars& text);

// The codograms of types 11 to 15 for `rm`, in that order.
std::vector<Codogram> MakeTickTexts(int rm, qint64 uptimeSeconds,
                                    const std::array<bool, 5>& connected);

}  // namespace kr
