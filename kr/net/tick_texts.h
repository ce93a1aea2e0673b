// The five text codograms (types 11 to 15) that a session in mode 0, 3 or 4 queues on every
// tick: fixed texts, the connected RMs and the server's running time. Pure functions.
#pragma once

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

#include "kr/codogram/codogram.h"

namespace kr {

using TextChars = std::array<uint8_t, 10>;

// Type 14: 0x0F, space, 0x17, space, one byte per RM 1-5 (its number when connected, the
// number plus 64 when not), space.
TextChars StationsText(const std::array<bool, 5>& connected);
// Type 15: the running time written as six digits of hours, two of minutes and two of
// seconds, each digit as its value with '0' written as 10. Hours are not limited to a byte;
// past 999999 hours they stay at 999999.
TextChars UptimeText(qint64 seconds);
// The codograms of types 11 to 15 for `rm`, in that order.
std::vector<Codogram> MakeTickTexts(int rm, qint64 uptimeSeconds,
                                    const std::array<bool, 5>& connected);

}  // namespace kr
