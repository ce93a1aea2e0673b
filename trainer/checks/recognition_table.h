// The recognition table of the check programs: 28 rows, one per check program or program
// variant, and the 13 lamp patterns a matching row loads into the three registers. Pure
// constant data with a few lookups; the help texts and menus may query it freely. The one
// evaluator that walks a row lives in recognizer.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trainer {

inline constexpr int kRecognitionRows = 28;
inline constexpr int kLampPatterns = 13;

// Which key flags a row looks at besides the conditions every row shares (address switches
// all "0"; ЧИС ЗАП, ЧИС СЧТ, ПО КОМ, АВР and ТР not set).
enum class RowGroup {
    Standard,    // НУ and ЗАП ССП pressed, ЗАП ОР not pressed
    Autom,       // as Standard, and АВТОМ latched
    Usdk,        // only ЗАП ОР not pressed: matches without НУ and ЗАП ССП
    MemoryTest,  // НУ, ЗАП ССП and ЗАП ОР pressed, selector at ВР
};

// The switch rules that go beyond the code word.
enum class SwitchRule {
    None,
    Kr1Full,      // switches 0–8 shorten the run
    Kr1Short,     // switches 0, 5 and 8 shorten the run
    Row3Setting,  // switches 5, 6, 11, 12 must read 0101, 0111, 1001, 1010 or 1011
    DzuVariant,   // variant 2·b6 + b7, any of 0..3; DZU error word
    OzuVariant,   // variant 2·b6 + b7, only 1 or 2; OZU error word
};

// What a matching row does besides setting up its run.
enum class RowAction {
    None,
    FastBlink,       // SetFastBlink after the pattern is loaded
    PrintWithText,   // StartPrint(true) before everything else: the page "..\Print\64.txt"
    PrintPaperFeed,  // StartPrint(false) before everything else: empty paper
};

struct RecognitionRow {
    int row;                    // 1..28
    std::string_view name;      // outcome file base name ("" none); memory tests: the prefix
    std::string_view switches;  // the code word as dialled, switch 0 first, "x" any value
    uint32_t value;             // bit n = switch n; holds when (word AND mask) = value
    uint32_t mask;
    RowGroup group;
    SwitchRule rule;
    int runOnSuccess;  // RunLength when the outcome flag is true (rows 1, 2: the base)
    int runOnFailure;  // RunLength when it is false; rows without a name always use runOnSuccess
    int pattern;       // lamp pattern 1..13
    RowAction action;
    uint32_t faultSwitches = 0;  // a raised one gives runOnFailure whatever the outcome file


    bool hasOutcomeFile() const { return !name.empty(); }
    bool isMemoryTest() const { return group == RowGroup::MemoryTest; }
};

// One thing a row needs of the console, in the order a check's road meets it. The recognizer
// needs every condition marked `recognition`; the others are what the check's instructions
// need besides, so that the run that follows is the good run and its result can be read:
// the console would match without them, but not run the check as the instructions say.
enum class Condition {
    ChisZapOff,
    ChisSchtOff,
    ByKommandOff,
    AccidentOff,
    AddressClear,       // АДРЕС ОР 0–3 all "0"
    NuPressed,          // НУ since the last ПУСК that reached the recognisers
    TrNotPressed,       // no ТР since НУ
    CodeWord,           // (switch word AND mask) = value, each required line exactly "0"/"1"
    SwitchSetting,      // the row's SwitchRule: row 3's five settings, the OZU variants
    FaultSwitchesDown,  // no faultSwitches raised: they make the failing run
    ZapSspPressed,
    ZapOrNotPressed,
    ZapOrPressed,
    CodeWordStored,  // ЗАП ОР stored the switch word in OR file 00 (memory tests)
    SelectorVr,      // memory tests: the selector at ВР
    SelectorOr,      // the other checks: the result is read on ОР
    AutomOn,         // recognition for the Autom group; else ПУСК starts step mode
};

struct RoadCondition {
    Condition condition;
    bool recognition;  // the recognizer tests it
};

// The conditions of a row's road, in road order (by the row's group).
std::span<const RoadCondition> RoadConditions(const RecognitionRow& row);

// One lamp pattern: each register as 36 characters '0'/'1', line 0 first, written in groups
// of 8 + 8 + 8 + 8 + 4 separated by blanks.
struct LampPattern {
    std::string_view orRegister;
    std::string_view vrRegister;
    std::string_view rrRegister;
};

// Row 3: the settings of switches 5, 6, 11, 12 (in that order) that it accepts; the check
// instructions give them to the five RMs in this order.
inline constexpr std::array<int, 4> kRow3Switches{5, 6, 11, 12};
inline constexpr std::array<std::string_view, 5> kRow3Settings{"0101", "0111", "1001", "1010",
                                                               "1011"};

// The 28 rows in evaluation order (row n at index n - 1).
const std::array<RecognitionRow, kRecognitionRows>& RecognitionTable();

// Row n (1..28); throws std::out_of_range otherwise.
const RecognitionRow& RecognitionRowAt(int row);
const LampPattern& LampPatternAt(int pattern);

// The rows whose code word holds for the switch word (bit n = switch n), in table order;
// only the code word is tested, not the other conditions.
std::vector<const RecognitionRow*> RowsForCodeWord(uint32_t switches);
// The rows whose program name (or memory-test prefix) is `name`, in table order.
std::vector<const RecognitionRow*> RowsNamed(std::string_view name);
// The memory-test variants a row accepts ({} for the other rows).
std::vector<int> MemoryVariants(const RecognitionRow& row);
// Every outcome file base name the table reads, in table order (29 names: the memory tests
// give one per variant, e.g. "DZU_U_0").
std::vector<std::string> OutcomeFileNames();

// A pattern register string as its 36 lines' values (blanks skipped).
std::string PatternBits(std::string_view text);

}  // namespace trainer
