// The codogram record every KR list holds and every RM program decodes: its kind codes, the
// well-formedness test, the number-field writer and reader, the character slots, and the
// marker and text codograms with their readers. Part of the wire library (Qt Core only),
// which KR and the RM programs both build on. Plain value type; the functions are pure and
// safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kr {

inline constexpr int kWordBits = 24;
inline constexpr int kWordField = 26;  // 24 bit characters, NUL, one filler byte

struct Codogram {
    // Four words: characters 0..23 are '0'/'1' (character 0 is the most significant bit),
    // then NUL and a filler byte. A fresh record is all '0' with both trailing bytes zero.
    std::array<std::array<char, kWordField>, 4> words;
    // The RM the record is meant for or came from; 2 in a fresh record.
    int32_t rm = 2;

    Codogram();

    char& at(int word, int ch) { return words[word][ch]; }
    char at(int word, int ch) const { return words[word][ch]; }
    bool isSet(int word, int ch) const { return words[word][ch] == '1'; }
    void set(int word, int ch, bool on = true) { words[word][ch] = on ? '1' : '0'; }
    // The 24 bit characters of a word, for tests and printing.
    std::string_view bits(int word) const { return {words[word].data(), kWordBits}; }

    bool operator==(const Codogram&) const = default;
};

// Kind codes 1..13 (0: matches no kind).
enum Kind : int {
    kSettings = 1,
    kCommand = 2,
    kPoint = 3,
    kText = 4,
    kLine = 5,
    kTargetNew = 6,
    kTargetOther = 7,
    kEndOfCycle = 8,
    kMode4Marker = 9,
    kMode3Marker = 10,
    kZoneDisplay = 11,
    kZoneStart = 12,
    kZoneEnd = 13,
};

// Writes the kind's group code (word 0 chars 10-14) and, for kinds 7-13, its sub-code
// (word 1 chars 0-2). Kinds outside 1..13 change nothing.
void SetKind(Codogram& c, int kind);
// The kind 1..13, or 0 when the characters match no kind.
int GetKind(const Codogram& c);
// Each word has a text length of 24 or 25 and its first 24 characters are '0' or '1'.
bool IsWellFormed(const Codogram& c);

// Writes value in binary right-aligned so that its last digit falls on character `last` of
// the word: only the digits (without leading zeros) are written, the characters before them
// are left as they are. Values above the field's maximum are capped at it; negative values
// write 0.
void WriteField(Codogram& c, int word, int first, int last, int64_t value);
// Reads characters first..last of a word as a binary number ('1' is one, anything else 0).
uint32_t ReadField(const Codogram& c, int word, int first, int last);

// The 8-bit character slots, as word and first character: a text codogram fills all ten, a
// point codogram the first five.
inline constexpr std::array<std::array<int, 2>, 10> kCharSlots = {{
    {1, 0},
    {2, 0},
    {3, 0},
    {3, 8},
    {3, 16},
    {1, 8},
    {1, 16},
    {2, 8},
    {2, 16},
    {0, 16},
}};

// A fresh record with only the kind written and the given RM tag.
Codogram MakeMarkerCodogram(int kind, int rm);

// A text codogram: kind 4, tag rm, address bit (word 0 char 4+rm), the 5-bit type in word 0
// chars 0-4 and the ten characters as 8-bit values in their slots.
Codogram MakeTextCodogram(int type, const std::array<uint8_t, 10>& chars, int rm);
// The type (word 0 chars 0-4), the ten characters in slot order, and whether the address
// bit of RM 1-5 is set.
int ReadTextType(const Codogram& c);
std::array<uint8_t, 10> ReadTextChars(const Codogram& c);
bool IsAddressedTo(const Codogram& c, int rm);

}  // namespace kr
