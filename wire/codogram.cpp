/*
 * Reads and writes a codogram's fields as runs of '0'/'1' characters: kind codes are matched and
 * copied as character patterns, and numbers go through WriteField and ReadField, which the text
 * builder and readers combine with the kCharSlots positions. Every builder starts from a fresh
 * record, because WriteField leaves the characters before a number's leading digit as they are.
 */
#include "wire/codogram.h"

#include <cstring>

namespace kr {
namespace {

struct KindCode {
    const char* group;  // word 0 chars 10-14
    const char* sub;    // word 1 chars 0-2, or nullptr
};

// Indexed by kind minus 1. The first six entries have no sub-code; the last seven share one group
// code and differ only in word 1.
constexpr std::array<KindCode, 13> kKinds = {{
    {"00010", nullptr}, {"01010", nullptr}, {"10011", nullptr}, {"10101", nullptr},
    {"11000", nullptr}, {"10111", nullptr}, {"11111", "000"},   {"11111", "010"},
    {"11111", "110"},   {"11111", "001"},   {"11111", "011"},   {"11111", "100"},
    {"11111", "101"},
}};

bool matches(const Codogram& c, int word, int first, const char* pattern) {
    // Only the pattern's own length is compared, so a group code checks five characters and a
    // sub-code three.
    return std::memcmp(&c.words[word][first], pattern, std::strlen(pattern)) == 0;
}

void put(Codogram& c, int word, int first, const char* pattern) {
    std::memcpy(&c.words[word][first], pattern, std::strlen(pattern));
}

}  // namespace

Codogram::Codogram() {
    for (auto& w : words) {
        w.fill('0');
        w[kWordBits] = '\0';
        w[kWordBits + 1] = '\0';
    }
}

void SetKind(Codogram& c, int kind) {
    if (kind < 1 || kind > 13) return;
    const KindCode& k = kKinds[kind - 1];
    put(c, 0, 10, k.group);
    if (k.sub) put(c, 1, 0, k.sub);
}

int GetKind(const Codogram& c) {
    for (int kind = 1; kind <= 13; ++kind) {
        const KindCode& k = kKinds[kind - 1];
        // Kinds are tried in order 1..13. A record whose group matches the shared code but whose
        // sub-code matches none of kinds 7-13 gives 0.
        if (matches(c, 0, 10, k.group) && (!k.sub || matches(c, 1, 0, k.sub))) return kind;
    }
    return 0;
}

bool IsWellFormed(const Codogram& c) {
    for (const auto& w : c.words) {
        // strnlen is bounded by the field, so a word with no NUL measures 26 and fails.
        const size_t len = strnlen(w.data(), w.size());
        if (len != 24 && len != 25) return false;
        for (int i = 0; i < kWordBits; ++i) {
            if (w[i] != '0' && w[i] != '1') return false;
        }
    }
    return true;
}

void WriteField(Codogram& c, int word, int first, int last, int64_t value) {
    const int width = last - first + 1;
    const int64_t max = (int64_t{1} << width) - 1;
    uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value > max ? max : value);
    int pos = last;
    // Example: chars 20-23 with value 5 write '1', '0', '1' at 23, 22 and 21 and leave 20 as it
    // is. Value 20 is capped to 15, written as '1111'. Value 0 writes a single '0'.
    do {
        c.words[word][pos--] = (v & 1) ? '1' : '0';
        v >>= 1;
    } while (v != 0 && pos >= first);
}

uint32_t ReadField(const Codogram& c, int word, int first, int last) {
    uint32_t v = 0;
    for (int i = first; i <= last; ++i) v = (v << 1) | (c.words[word][i] == '1' ? 1u : 0u);
    return v;
}

Codogram MakeMarkerCodogram(int kind, int rm) {
    Codogram c;
    SetKind(c, kind);
    c.rm = rm;
    return c;
}

Codogram MakeTextCodogram(int type, const std::array<uint8_t, 10>& chars, int rm) {
    Codogram c;
    SetKind(c, kText);
    c.rm = rm;
    if (rm >= 1 && rm <= 5) c.set(0, 4 + rm);
    WriteField(c, 0, 0, 4, type);
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto [word, first] = kCharSlots[i];
        WriteField(c, word, first, first + 7, chars[i]);
    }
    return c;
}

int ReadTextType(const Codogram& c) {
    return int(ReadField(c, 0, 0, 4));
}

std::array<uint8_t, 10> ReadTextChars(const Codogram& c) {
    std::array<uint8_t, 10> chars{};
    for (size_t i = 0; i < chars.size(); ++i) {
        const auto [word, first] = kCharSlots[i];
        chars[i] = static_cast<uint8_t>(ReadField(c, word, first, first + 7));
    }
    return chars;
}

bool IsAddressedTo(const Codogram& c, int rm) {
    return rm >= 1 && rm <= 5 && c.isSet(0, 4 + rm);
}

}  // namespace kr
