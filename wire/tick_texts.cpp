/*
 * Builds and reads the ten-byte texts carried by the per-tick text codograms. Each text starts as
 * all spaces, with its fixed bytes copied over the front. The stations and uptime texts encode
 * values in a form that their readers check byte by byte, returning nothing on any mismatch.
 * MakeTickTexts assembles the five texts and wraps each in a text codogram addressed to one RM.
 */
#include "wire/tick_texts.h"

#include <algorithm>
#include <cstdio>

namespace kr {
namespace {

constexpr uint8_t kSpace = 0x20;

TextChars Spaces() {
    TextChars text;
    text.fill(kSpace);
    return text;
}

TextChars FromBytes(std::initializer_list<uint8_t> bytes) {
    TextChars text = Spaces();
    std::copy(bytes.begin(), bytes.end(), text.begin());
    return text;
}

}  // namespace

TextChars StationsText(const std::array<bool, 5>& connected) {
    TextChars text = FromBytes({0x0F, kSpace, 0x17, kSpace});
    // Byte 3+rm holds the RM number when connected and the number plus 64 when not, so a
    // disconnected RM 2 gives 66. Byte 9 keeps its space, which ReadStationsText requires.
    for (int rm = 1; rm <= 5; ++rm) text[3 + rm] = uint8_t(connected[rm - 1] ? rm : rm + 64);
    return text;
}

TextChars UptimeText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = std::min<qint64>(seconds / 3600, 999999);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d%02d%02d", int(hours), int(seconds / 60 % 60),
                  int(seconds % 60));
    TextChars text;
    // For example, 3725 seconds is 1 h 2 min 5 s, printed as 0000010205 and stored as
    // 10,10,10,10,10,1,10,2,10,5.
    for (int i = 0; i < 10; ++i) text[i] = digits[i] == '0' ? 10 : uint8_t(digits[i] - '0');
    return text;
}

std::optional<std::array<bool, 5>> ReadStationsText(const TextChars& text) {
    if (text[0] != 0x0F || text[1] != kSpace || text[2] != 0x17 || text[3] != kSpace ||
        text[9] != kSpace) {
        return std::nullopt;
    }
    std::array<bool, 5> connected{};
    for (int rm = 1; rm <= 5; ++rm) {
        const int byte = text[3 + rm];
        if (byte != rm && byte != rm + 64) return std::nullopt;
        connected[rm - 1] = byte == rm;
    }
    return connected;
}

std::optional<qint64> ReadUptimeText(const TextChars& text) {
    qint64 digits[10];
    for (int i = 0; i < 10; ++i) {
        const int v = text[i];
        // Only codes 1-10 are accepted. The % 10 turns code 10 back into digit 0, so a raw 0 byte
        // is rejected rather than read as zero.
        if (v < 1 || v > 10) return std::nullopt;
        digits[i] = v % 10;
    }
    qint64 hours = 0;
    for (int i = 0; i < 6; ++i) hours = hours * 10 + digits[i];
    return hours * 3600 + (digits[6] * 10 + digits[7]) * 60 + digits[8] * 10 + digits[9];
}

std::vector<Codogram> MakeTickTexts(int rm, qint64 uptimeSeconds,
                                    const std::array<bool, 5>& connected) {
    const TextChars texts[] = {
        Spaces(),
        FromBytes({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}),
        FromBytes({1, 2, 3, 4, 5, 6}),
        StationsText(connected),
        UptimeText(uptimeSeconds),
    };
    std::vector<Codogram> codograms;
    for (int i = 0; i < 5; ++i)
        codograms.push_back(MakeTextCodogram(kFirstTickText + i, texts[i], rm));
    return codograms;
}

}  // namespace kr
