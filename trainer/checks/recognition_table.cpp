/*
 * Defines the recognition rows, the four roads of console conditions and the lamp patterns as
 * constexpr data, and checks them at compile time. Each row picks its road through its group and
 * its lamp pattern by number, so RoadConditions and LampPatternAt are how other code reaches them.
 * TableWellFormed rebuilds each row's value and mask from its written switches, checks row
 * numbering and pattern ranges, and checks every pattern string; the static_assert stops the build
 * on any slip. The remaining functions are read-only lookups and listings over the same arrays.
 */
#include "trainer/checks/recognition_table.h"

#include <stdexcept>

namespace trainer {
namespace {

using G = RowGroup;
using S = SwitchRule;
using A = RowAction;

// clang-format off
constexpr std::array<RecognitionRow, kRecognitionRows> kTable{{
//   row name                 switches 0..31                         value       mask        group          rule           pass fail pattern action
    { 1, "KR_1_FULL",        "xxxxxxxx x00x0000 10110110 00000000", 0x006D0000, 0xFFFFF600, G::Standard,   S::Kr1Full,     70, 1000,  1, A::None, 1u << 11},
    { 2, "KR_1_SHORT",       "x0000x00 x00x0000 10111000 11010000", 0x0B1D0000, 0xFFFFF6DE, G::Standard,   S::Kr1Short,    40, 1000,  2, A::None, 1u << 11},
    { 3, "",                 "00000xx0 000xx011 10010000 00000000", 0x0009C000, 0xFFFFE79F, G::Standard,   S::Row3Setting, 30,   30,  3, A::None},
    { 4, "",                 "00000000 00000000 00100110 00001100", 0x30640000, 0xFFFFFFFF, G::Standard,   S::None,         1,    1,  4, A::None},
    { 5, "UAS_UPO",          "00000000 00100011 10010000 00000000", 0x0009C400, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    { 6, "UOI_UAS",          "00000000 00010011 10010000 00000000", 0x0009C800, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    { 7, "UOI_EQUIPMENT",    "01000000 00010011 10010000 00000000", 0x0009C802, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  6, A::None},
    { 8, "UUV1",             "00000110 00010011 10010000 00000000", 0x0009C860, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    { 9, "UUV2",             "00000110 00101011 10010000 00000000", 0x0009D460, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    {10, "USDK_UAS_BO",      "00000000 00001011 10010000 00000000", 0x0009D000, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    {11, "USDK_UAS_BSKP",    "00000000 00011011 10010000 00000000", 0x0009D800, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    {12, "UAS_USP",          "00000010 00010011 10010000 00000000", 0x0009C840, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  5, A::None},
    {13, "UAS_AZPU",         "00000110 00101011 10010000 00000000", 0x0009D460, 0xFFFFFFFF, G::Standard,   S::None,        10, 1000,  7, A::None},
    {14, "",                 "10000000 00000011 10001110 11000000", 0x0371C001, 0xFFFFFFFF, G::Autom,      S::None,        40,   40,  5, A::FastBlink},
    {15, "",                 "00000010 00000011 10001110 11000000", 0x0371C040, 0xFFFFFFFF, G::Autom,      S::None,        30,   30,  5, A::FastBlink},
    {16, "",                 "00000000 00000011 10001000 00000000", 0x0011C000, 0xFFFFFFFF, G::Standard,   S::None,        70,   70,  8, A::None},
    {17, "USDK_BO",          "10000000 00000110 00000000 00000000", 0x00006001, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {18, "USDK_BSKP_UPR",    "01000000 00000100 00000000 00000000", 0x00002002, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {19, "USDK_BNF",         "00001000 00000110 00000000 00000000", 0x00006010, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {20, "USDK_BSKP",        "00000001 00000110 11111111 00000000", 0x00FF6080, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {21, "USDK_STLK_AMZ",    "00000000 00100100 10000100 00000000", 0x00212400, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {22, "USDK_1st_CHANNEL", "00000000 00100110 10000000 00000000", 0x00016400, 0xFFFFFFFF, G::Usdk,       S::None,        20, 1000,  9, A::None},
    {23, "",                 "10000000 00000011 10001110 11000000", 0x0371C001, 0xFFFFFFFF, G::Autom,      S::None,       190,  190,  9, A::PrintWithText},
    {24, "",                 "00000010 00000011 10001110 11000000", 0x0371C040, 0xFFFFFFFF, G::Autom,      S::None,       190,  190,  9, A::PrintPaperFeed},
    {25, "DZU_U_",           "000010xx 10000000 10111001 10110110", 0x6D9D0110, 0xFFFFFF3F, G::MemoryTest, S::DzuVariant, 800,   80, 10, A::None},
    {26, "DZU_C_",           "000010xx 10000000 10111001 01111010", 0x5E9D0110, 0xFFFFFF3F, G::MemoryTest, S::DzuVariant, 800,   80, 11, A::None},
    {27, "OZU_SHP_",         "000000xx 10000000 10111000 01001110", 0x721D0100, 0xFFFFFF3F, G::MemoryTest, S::OzuVariant, 800,   80, 12, A::None},
    {28, "OZU_AT_",          "000000xx 10000000 10111001 01001010", 0x529D0100, 0xFFFFFF3F, G::MemoryTest, S::OzuVariant, 800,   80, 13, A::None},
}};

using C = Condition;
constexpr bool R = true;    // the recognizer tests it
constexpr bool I = false;   // only the instructions need it

// FaultSwitchesDown is only an instruction step here, so rows 1 and 2 still match with a fault
// switch raised; only their run length changes.
constexpr RoadCondition kStandardRoad[] = {
    {C::ChisZapOff, R}, {C::ChisSchtOff, R}, {C::ByKommandOff, R}, {C::AccidentOff, R},
    {C::AddressClear, R}, {C::NuPressed, R}, {C::TrNotPressed, R}, {C::CodeWord, R},
    {C::SwitchSetting, R}, {C::FaultSwitchesDown, I}, {C::ZapSspPressed, R},
    {C::ZapOrNotPressed, R}, {C::SelectorOr, I}, {C::AutomOn, I}};
// The same as the standard road but without FaultSwitchesDown, and with AutomOn tested rather than
// instruction-only.
constexpr RoadCondition kAutomRoad[] = {
    {C::ChisZapOff, R}, {C::ChisSchtOff, R}, {C::ByKommandOff, R}, {C::AccidentOff, R},
    {C::AddressClear, R}, {C::NuPressed, R}, {C::TrNotPressed, R}, {C::CodeWord, R},
    {C::SwitchSetting, R}, {C::ZapSspPressed, R}, {C::ZapOrNotPressed, R}, {C::SelectorOr, I},
    {C::AutomOn, R}};
// There is no NuPressed or ZapSspPressed entry, so these rows match whether or not НУ or ЗАП ССП
// was pressed.
constexpr RoadCondition kUsdkRoad[] = {
    {C::ChisZapOff, R}, {C::ChisSchtOff, R}, {C::ByKommandOff, R}, {C::AccidentOff, R},
    {C::AddressClear, R}, {C::TrNotPressed, R}, {C::CodeWord, R}, {C::SwitchSetting, R},
    {C::ZapOrNotPressed, R}, {C::SelectorOr, I}, {C::AutomOn, I}};
// ЗАП ОР must be pressed and the selector must be at ВР. CodeWordStored is marked
// instruction-only, so the recognizer never reads OR file 00 for these rows.
constexpr RoadCondition kMemoryTestRoad[] = {
    {C::ChisZapOff, R}, {C::ChisSchtOff, R}, {C::ByKommandOff, R}, {C::AccidentOff, R},
    {C::AddressClear, R}, {C::NuPressed, R}, {C::TrNotPressed, R}, {C::CodeWord, R},
    {C::SwitchSetting, R}, {C::ZapSspPressed, R}, {C::ZapOrPressed, R}, {C::CodeWordStored, I},
    {C::SelectorVr, R}, {C::AutomOn, I}};

// Patterns 6 and 7 share the ВР and РР rows of pattern 5.
constexpr std::string_view kVr5 = "10111101 00011000 00000000 00000000 1111";
// kVr5 and kRr5 are referenced from three rows of kPatterns, so an edit here changes patterns 5, 6
// and 7 together.
constexpr std::string_view kRr5 = "01000100 00000100 10110110 00000010 1000";

// Pattern n sits at index n − 1 and is reached through LampPatternAt. Each string must hold 36
// bits in the 8+8+8+8+4 grouping, which PatternWellFormed enforces.
constexpr std::array<LampPattern, kLampPatterns> kPatterns{{
//   OrRegister                                  VrRegister                                  RrRegister
    {"10110001 01101010 10110010 11000001 1110", "10111101 00010110 00000000 00000011 1011", "00000000 00000000 10110101 11010110 1100"},  //  1
    {"01001010 01001101 11110101 01010011 0111", "10111101 00010110 00000000 00000011 1011", "00000000 00000000 10111001 01000000 1100"},  //  2
    {"10010100 00000010 10110110 01000010 0000", "10111101 00011000 00000000 00000000 1111", "01000100 00000100 10110110 00000010 1000"},  //  3
    {"10010100 00000010 10110110 01010010 0000", "00011101 00000000 00000000 11111111 1111", "00000000 00000100 00000000 00000000 1011"},  //  4
    {"10010100 00001010 10110110 01010010 0100", kVr5,                                       kRr5},                                        //  5
    {"10010100 11101010 10110110 01010010 1111", kVr5,                                       kRr5},                                        //  6
    {"10010100 00000010 10110110 01010010 0100", kVr5,                                       kRr5},                                        //  7
    {"10110001 10101001 10110010 00000001 1110", "11111101 00001110 00000000 00000000 1001", "00000000 00000000 10110101 11110011 1100"},  //  8
    {"11010001 01101001 01001110 00000001 1110", "11111101 00001110 00000000 00000000 1001", "00000010 10010001 00010001 11100111 1000"},  //  9
    {"01011100 11110010 00000000 00000000 0110", "01011100 11110010 00000000 00000000 1001", "01011100 11110010 00000000 00000000 1000"},  // 10
    {"01011100 11011010 00000000 00000000 0110", "01011100 11011010 00000000 00000000 1001", "01011100 11011010 00000000 00000000 1000"},  // 11
    {"01011100 00111100 00000000 00000000 0110", "01011100 00111100 00000000 00000000 1001", "01011100 00111100 00000000 00000000 1000"},  // 12
    {"01011100 00100010 00000000 00000000 0110", "01011100 00100010 00000000 00000000 1001", "01011100 00100010 00000000 00000000 1000"},  // 13
}};
// clang-format on

// The written code word and its value/mask must say the same thing; a slip in either is a
// compile error rather than a program that never matches.
constexpr bool CodeWordAgrees(const RecognitionRow& r) {
    uint32_t value = 0, mask = 0;
    int bit = 0;
    // Switch 0 is the first non-blank character and bit 0. A digit sets the mask bit, "1" also
    // sets the value bit, and "x" sets neither. For row 3, the x at switches 5, 6, 11 and 12
    // clears 0x1860 from the mask, giving 0xFFFFE79F.
    for (char ch : r.switches) {
        if (ch == ' ') continue;
        // A 33rd switch character, or any character other than 0, 1, x or blank, fails the check
        // instead of shifting past bit 31.
        if (bit >= 32 || (ch != '0' && ch != '1' && ch != 'x')) return false;
        if (ch != 'x') mask |= 1u << bit;
        if (ch == '1') value |= 1u << bit;
        ++bit;
    }
    // Fewer than 32 switch characters also fails.
    return bit == 32 && value == r.value && mask == r.mask;
}

// Only '0', '1' and blanks are accepted, with exactly 36 digits, so PatternBits yields one
// character per lamp line.
constexpr bool PatternWellFormed(std::string_view text) {
    int bits = 0;
    for (char ch : text) {
        if (ch == ' ') continue;
        if (ch != '0' && ch != '1') return false;
        ++bits;
    }
    return bits == 36;
}

constexpr bool TableWellFormed() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const RecognitionRow& r = kTable[i];
        // Row n must sit at index n − 1, which RecognitionRowAt and LampPatternAt-style indexing
        // rely on.
        if (r.row != static_cast<int>(i) + 1 || !CodeWordAgrees(r)) return false;
        // Each row's pattern must lie in 1..13, and its runOnSuccess must be at least 1.
        if (r.pattern < 1 || r.pattern > kLampPatterns || r.runOnSuccess < 1) return false;
    }
    for (const LampPattern& p : kPatterns) {
        if (!PatternWellFormed(p.orRegister) || !PatternWellFormed(p.vrRegister) ||
            !PatternWellFormed(p.rrRegister)) {
            return false;
        }
    }
    return true;
}
static_assert(TableWellFormed(), "recognition table: code word, row number or pattern is off");

}  // namespace

const std::array<RecognitionRow, kRecognitionRows>& RecognitionTable() {
    return kTable;
}

// Roads are shared per group, not per row. A row's rule and fault switches enter through the
// SwitchSetting and FaultSwitchesDown conditions and the run length, not through extra road
// entries.
std::span<const RoadCondition> RoadConditions(const RecognitionRow& row) {
    switch (row.group) {
        case RowGroup::Standard:
            return kStandardRoad;
        case RowGroup::Autom:
            return kAutomRoad;
        case RowGroup::Usdk:
            return kUsdkRoad;
        case RowGroup::MemoryTest:
            return kMemoryTestRoad;
    }
    return {};
}

const RecognitionRow& RecognitionRowAt(int row) {
    // Rows are numbered from 1, so 0 and 29 both throw; the index is row − 1.
    if (row < 1 || row > kRecognitionRows) throw std::out_of_range("recognition row");
    return kTable[row - 1];
}

const LampPattern& LampPatternAt(int pattern) {
    // The same 1-based rule applies to patterns 1..13.
    if (pattern < 1 || pattern > kLampPatterns) throw std::out_of_range("lamp pattern");
    return kPatterns[pattern - 1];
}

std::vector<const RecognitionRow*> RowsForCodeWord(uint32_t switches) {
    std::vector<const RecognitionRow*> rows;
    for (const RecognitionRow& r : kTable) {
        // The 'x' bits lie outside the mask, so row 3 matches any setting of switches 5, 6, 11 and
        // 12 here; its allowed settings are checked only by the recognizer. Rows with equal value
        // and mask are all returned.
        if ((switches & r.mask) == r.value) rows.push_back(&r);
    }
    return rows;
}

std::vector<const RecognitionRow*> RowsNamed(std::string_view name) {
    std::vector<const RecognitionRow*> rows;
    for (const RecognitionRow& r : kTable) {
        // An empty name returns no rows, rather than every row without an outcome file (all of
        // which have empty names).
        if (!name.empty() && r.name == name) rows.push_back(&r);
    }
    return rows;
}

// DZU rows take all four variants and OZU rows only 1 and 2, the same pair that SwitchRuleHolds
// accepts for them.
std::vector<int> MemoryVariants(const RecognitionRow& row) {
    switch (row.rule) {
        case SwitchRule::DzuVariant:
            return {0, 1, 2, 3};
        case SwitchRule::OzuVariant:
            return {1, 2};
        default:
            return {};
    }
}

std::vector<std::string> OutcomeFileNames() {
    std::vector<std::string> names;
    for (const RecognitionRow& r : kTable) {
        if (!r.hasOutcomeFile()) continue;
        if (!r.isMemoryTest()) {
            names.emplace_back(r.name);
            continue;
        }
        // Memory-test rows give one name per variant, formed as prefix plus digit: OZU_SHP_ gives
        // OZU_SHP_1 and OZU_SHP_2. With the table as shown, that is 17 plain names plus 4 + 4 + 2
        // + 2 variant names.
        for (int v : MemoryVariants(r)) names.push_back(std::string(r.name) + char('0' + v));
    }
    return names;
}

// Only blanks are dropped and other characters pass through, so callers rely on the compile-time
// check of kPatterns for a 36-digit '0'/'1' result.
std::string PatternBits(std::string_view text) {
    std::string bits;
    bits.reserve(36);
    for (char ch : text) {
        if (ch != ' ') bits += ch;
    }
    return bits;
}

}  // namespace trainer
