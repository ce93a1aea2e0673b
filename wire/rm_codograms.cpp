/*
 * Translates settings (kind 1) and command (kind 2) codograms between their character words and
 * plain field structs. Settings fields that take one of a few bit patterns are described by
 * PatternField tables and go through the shared decode and encode helpers, so one table serves
 * both directions. Command flags, digits and the mode are read and written as character ranges and
 * single characters. Decoding never fails: an unmatched pattern gives the field's else value.
 * Encoding writes only the characters that a value has a pattern for, so a value such as 0 for
 * range scale leaves its characters as the fresh record has them.
 */
#include "wire/rm_codograms.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "wire/fields.h"

namespace kr {
namespace {

struct Pattern {
    const char* bits;
    double value;
};

// A field that takes one of a few bit patterns; anything else gives the "else" value.
struct PatternField {
    // The pattern's characters start at character `first` of `word`. Its length comes from the
    // pattern string, and each table here uses patterns of a single length.
    int word, first;
    std::span<const Pattern> patterns;
    double elseValue;
};

constexpr Pattern kOptionA[] = {
    {"10000", 0}, {"01000", 1}, {"00100", 2}, {"00010", 3}, {"00001", 4}};
constexpr Pattern kRangeScale[] = {{"00001", 100}, {"00010", 200}, {"00100", 400}, {"01000", 800}};
constexpr Pattern kSectorWidth[] = {
    {"00001", 22.5}, {"00010", 45.0}, {"00100", 90.0}, {"01000", 180.0}, {"10000", 360.0}};
constexpr Pattern kOptionB[] = {{"01", 1}, {"10", 2}};
constexpr Pattern kOptionC[] = {{"1000", 0}, {"0100", 1}, {"0010", 2}, {"0001", 3}};
constexpr Pattern kGroup[] = {{"1000", 1}, {"0100", 2}, {"0010", 3}, {"0001", 4}, {"1100", 5}};

constexpr PatternField kOptionAField{0, 19, kOptionA, 5};
constexpr PatternField kRangeScaleField{1, 3, kRangeScale, 0};
constexpr PatternField kSectorWidthField{2, 3, kSectorWidth, 0};
constexpr PatternField kOptionBField{2, 0, kOptionB, 3};
constexpr PatternField kOptionCField{3, 4, kOptionC, 5};
constexpr PatternField kGroupField{3, 8, kGroup, 0};

// Patterns are tried in table order, and the first whose characters match at the field's place
// wins. For example, word 0 chars 19-23 reading 00100 give option A 2, and 00000 gives the else
// value 5.
double decode(const Codogram& c, const PatternField& f) {
    for (const Pattern& p : f.patterns) {
        if (std::memcmp(&c.words[f.word][f.first], p.bits, std::strlen(p.bits)) == 0)
            return p.value;
    }
    return f.elseValue;
}

// Writes the pattern of the value; a value without a pattern writes nothing.
void encode(Codogram& c, const PatternField& f, double value) {
    // Values are compared exactly, so a double such as 22.5 must equal a table entry to be
    // written. The int fields passed in convert to double exactly.
    for (const Pattern& p : f.patterns) {
        if (p.value == value) {
            std::memcpy(&c.words[f.word][f.first], p.bits, std::strlen(p.bits));
            return;
        }
    }
}

// First character of each number digit D0..D5 in word 3.
constexpr std::array<int, 6> kDigitSlots = {4, 0, 8, 16, 12, 20};

}  // namespace

// Only four values come out, and mode 2 is never produced. For example, char 22 set with char 23
// clear gives 1, and both set gives 4.
int DecodeMode(const Codogram& c) {
    const bool c22 = c.isSet(1, 22), c23 = c.isSet(1, 23);
    return c22 ? (c23 ? 4 : 1) : (c23 ? 3 : 0);
}

// Any mode other than 1, 3 or 4, including 2, clears both characters, so it decodes as 0.
void EncodeMode(Codogram& c, int mode) {
    c.set(1, 22, mode == 1 || mode == 4);
    c.set(1, 23, mode == 3 || mode == 4);
}

SettingsFields DecodeSettings(const Codogram& c) {
    SettingsFields s;
    s.optionA = static_cast<int>(decode(c, kOptionAField));
    s.rangeScale = decode(c, kRangeScaleField);
    s.sectorWidth = decode(c, kSectorWidthField);
    s.mode = DecodeMode(c);
    s.optionB = static_cast<int>(decode(c, kOptionBField));
    s.optionC = static_cast<int>(decode(c, kOptionCField));
    s.targetGroup = static_cast<int>(decode(c, kGroupField));
    s.station = static_cast<int>(ReadField(c, 0, 5, 8));
    s.flag0c16 = c.isSet(0, 16);
    s.flag2c22 = c.isSet(2, 22);
    s.flag2c23 = c.isSet(2, 23);
    s.flag3c2 = c.isSet(3, 2);
    s.flag3c3 = c.isSet(3, 3);
    return s;
}

Codogram EncodeSettings(const SettingsFields& s) {
    Codogram c;
    SetKind(c, kSettings);
    c.rm = s.station;
    WriteField(c, 0, 5, 8, s.station);
    c.set(0, 16, s.flag0c16);
    encode(c, kOptionAField, s.optionA);
    encode(c, kRangeScaleField, s.rangeScale);
    encode(c, kSectorWidthField, s.sectorWidth);
    EncodeMode(c, s.mode);
    // An optionB of 0 is written as pattern 01 (value 1). The decoded "none" value 3 has no
    // pattern and writes nothing.
    encode(c, kOptionBField, s.optionB == 0 ? 1 : s.optionB);
    c.set(2, 22, s.flag2c22);
    c.set(2, 23, s.flag2c23);
    c.set(3, 2, s.flag3c2);
    c.set(3, 3, s.flag3c3);
    encode(c, kGroupField, s.targetGroup);
    encode(c, kOptionCField, s.optionC);
    return c;
}

// Character 16 of word 0 is bit 7 of flags0 and character 23 is bit 0, and chars 0-7 of words 1
// and 2 map the same way. This is the order writeBits in EncodeCommand uses. Any other character
// reads as false.
bool CommandFields::flag(int word, int ch) const {
    if (word == 0 && ch >= 16 && ch <= 23) return (flags0 >> (23 - ch)) & 1;
    if (word == 1 && ch >= 0 && ch <= 7) return (flags1 >> (7 - ch)) & 1;
    if (word == 2 && ch >= 0 && ch <= 7) return (flags2 >> (7 - ch)) & 1;
    if (word == 2 && ch == 22) return flag2c22;
    return false;
}

// Characters outside the ranges that flag() knows are ignored, so nothing is stored for them.
void CommandFields::setFlag(int word, int ch, bool on) {
    const auto apply = [on](uint32_t& bits, int shift) {
        bits = on ? (bits | (1u << shift)) : (bits & ~(1u << shift));
    };
    if (word == 0 && ch >= 16 && ch <= 23) apply(flags0, 23 - ch);
    if (word == 1 && ch >= 0 && ch <= 7) apply(flags1, 7 - ch);
    if (word == 2 && ch >= 0 && ch <= 7) apply(flags2, 7 - ch);
    if (word == 2 && ch == 22) flag2c22 = on;
}

// digits[5] is the most significant, so digits {3,2,1,0,0,0} give 123. A code of 10 counts as 0;
// other codes above 9 are multiplied in as they are.
int CommandFields::number() const {
    int n = 0;
    for (int i = 5; i >= 0; --i) n = n * 10 + (digits[i] == 10 ? 0 : digits[i]);
    return n;
}

// Out-of-range numbers are clamped first, so 1234567 stores 999999 and -5 stores 0. Zero digits
// are stored as 0, not as code 10.
void CommandFields::setNumber(int n) {
    n = std::clamp(n, 0, 999999);
    for (int& d : digits) {
        d = n % 10;
        n /= 10;
    }
}

CommandFields DecodeCommand(const Codogram& c) {
    CommandFields f;
    const PolarPosition pos = ReadPolar(c);
    f.azimuth = pos.azimuth;
    f.distance = pos.distance;
    f.code = static_cast<int>(ReadField(c, 0, 1, 4));
    f.rmField = static_cast<int>(ReadField(c, 0, 5, 8));
    f.mode = DecodeMode(c);
    f.flags0 = ReadField(c, 0, 16, 23);
    f.flags1 = ReadField(c, 1, 0, 7);
    f.flags2 = ReadField(c, 2, 0, 7);
    f.flag2c22 = c.isSet(2, 22);
    // Each digit is read from the four characters starting at its slot in kDigitSlots. So D0 comes
    // from chars 4-7 and D1 from chars 0-3.
    for (size_t i = 0; i < f.digits.size(); ++i) {
        f.digits[i] = static_cast<int>(ReadField(c, 3, kDigitSlots[i], kDigitSlots[i] + 3));
    }
    return f;
}

Codogram EncodeCommand(const CommandFields& f) {
    Codogram c;
    SetKind(c, kCommand);
    c.rm = f.rmField;
    WriteField(c, 0, 1, 4, f.code);
    WriteField(c, 0, 5, 8, f.rmField);
    WritePolarFields(c, f.azimuth, f.distance);
    // Whole flag ranges are written, so every character shows the decoded value.
    const auto writeBits = [&c](int word, int first, int last, uint32_t bits) {
        // The lowest bit goes to the last character, and bits above the range's eight are dropped.
        // For example, flags0 = 0x81 sets chars 16 and 23 of word 0 and clears 17-22.
        for (int ch = last; ch >= first; --ch, bits >>= 1) c.set(word, ch, bits & 1);
    };
    writeBits(0, 16, 23, f.flags0);
    writeBits(1, 0, 7, f.flags1);
    writeBits(2, 0, 7, f.flags2);
    for (size_t i = 0; i < f.digits.size(); ++i) {
        WriteField(c, 3, kDigitSlots[i], kDigitSlots[i] + 3, f.digits[i]);
    }
    // Mode and word 2 char 22 are written after the ranges above. Their values therefore stand
    // even if an earlier write touched those characters.
    EncodeMode(c, f.mode);
    c.set(2, 22, f.flag2c22);
    return c;
}

}  // namespace kr
