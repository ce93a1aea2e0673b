/*
 * Evaluates one recognition row against the console state and, on a match, sets up its run.
 * RecognizeCheckProgram first tests the row's road conditions and starts printing for the print
 * rows. It then works out RunLength from the outcome file and the switch rules, or leaves memory
 * tests to SetUpMemoryTestRun. Finally it resets RunTick, loads the lamp pattern and, for
 * fast-blink rows, calls SetFastBlink last. Switch lines are strings, so a required bit holds only
 * for a line that reads exactly "0" or "1".
 */
#include "trainer/checks/recognizer.h"

#include <algorithm>
#include <string_view>

#include "common/files.h"
#include "trainer/checks/outcome.h"
#include "trainer/checks/register_files.h"

namespace trainer {
namespace {

// These are the selector positions as compared with SelectorPosition: ОР reads 1 and ВР reads 2.
constexpr int kSelectorOr = 1;
constexpr int kSelectorVr = 2;

// Bit n set when switch line n is exactly "0": with SwitchBits, a required "0" or "1" holds
// only for a line that reads exactly so.
uint32_t ZeroBits(const ConsoleState& s) {
    uint32_t bits = 0;
    for (int n = 0; n < 32; ++n) {
        if (s.SwitchRegister[n] == "0") bits |= 1u << n;
    }
    return bits;
}

// Both tests are needed. SwitchBits alone treats a blank or odd line as 0, so a required 0 would
// pass for it; the second test demands that such lines be exactly "0".
bool CodeWordHolds(const ConsoleState& s, const RecognitionRow& row) {
    return (SwitchBits(s) & row.mask) == row.value &&
           (ZeroBits(s) & row.mask) == (~row.value & row.mask);
}

// Row 3: switches 5, 6, 11, 12, read by the first character of their lines.
bool Row3SettingHolds(const ConsoleState& s) {
    std::string setting;
    for (int n : kRow3Switches) {
        // Only the first character is read, and an empty line gives '\0', so a setting with an
        // empty line can never equal an allowed one.
        setting += s.SwitchRegister[n].empty() ? '\0' : s.SwitchRegister[n][0];
    }
    return std::find(kRow3Settings.begin(), kRow3Settings.end(), setting) != kRow3Settings.end();
}

bool SwitchRuleHolds(const ConsoleState& s, const RecognitionRow& row) {
    switch (row.rule) {
        case SwitchRule::Row3Setting:
            return Row3SettingHolds(s);
        // DZU variants need no test here because all four are allowed. The Kr1 rules fall to
        // default, since they only shorten the run.
        case SwitchRule::OzuVariant: {
            const int v = MemoryVariant(s);
            return v == 1 || v == 2;
        }
        default:
            return true;
    }
}

bool AddressClear(const ConsoleState& s) {
    return std::all_of(s.AddressSwitches.begin(), s.AddressSwitches.end(),
                       [](const Line& line) { return line == "0"; });
}

bool CodeWordStored(const ConsoleState& s) {
    constexpr int kCodeWordFile = 0;
    try {
        // A missing or unreadable OR file 00 counts as not stored, instead of aborting the press.
        return OrWordFromLine(common::ReadFirstLine(OrFilePath(kCodeWordFile))) == SwitchWord(s);
    } catch (const common::FileError&) {
        return false;
    }
}

int Deduction(const ConsoleState& s, std::initializer_list<int> switches) {
    int steps = 0;
    // Any line other than exactly "0", including a blank one, counts as raised and costs 10 steps.
    for (int n : switches) steps += s.SwitchRegister[n] != "0" ? 10 : 0;
    return steps;
}

// Rows 1 and 2: the base run, shortened by 10 steps per raised free switch.
int Kr1RunLength(const RecognitionRow& row, const ConsoleState& s, bool flag) {
    // Worked example: row 1 with its flag true, switch 11 down, and switches 0, 2 and 3 raised
    // gives 70 − 10 − 10 = 50, because switches 1–4 count once as a group. Row 2 with switches 0
    // and 5 raised gives 40 − 20 = 20. A false flag or a raised switch 11 starts from 1000
    // instead.
    const int base = flag && FaultSwitchesDown(s, row) ? row.runOnSuccess : row.runOnFailure;
    if (row.rule == SwitchRule::Kr1Short) return base - Deduction(s, {0, 5, 8});
    const bool anyOf1To4 = Deduction(s, {1, 2, 3, 4}) > 0;
    return base - Deduction(s, {0}) - (anyOf1To4 ? 10 : 0) - Deduction(s, {5, 6, 7, 8});
}

void SetBits(Lines<kLamps>& reg, std::string_view pattern) {
    const std::string bits = PatternBits(pattern);
    // Only '1' bits are written, so the register must be cleared first. The size bound stops a
    // long string at the register's end.
    for (std::size_t i = 0; i < bits.size() && i < reg.size(); ++i) {
        if (bits[i] == '1') reg[i].assign(1, '1');
    }
}

}  // namespace

uint32_t SwitchBits(const ConsoleState& s) {
    uint32_t bits = 0;
    for (int n = 0; n < 32; ++n) {
        if (s.SwitchRegister[n] == "1") bits |= 1u << n;
    }
    return bits;
}

bool FaultSwitchesDown(const ConsoleState& s, const RecognitionRow& row) {
    return (SwitchBits(s) & row.faultSwitches) == 0;
}

bool ConditionHolds(Condition c, const ConsoleState& s, const RecognitionRow& row) {
    // Off-conditions test != 1 and pressed ones test != 0, so a flag counts as off unless it is
    // exactly 1, and as pressed unless it is exactly 0.
    switch (c) {
        case Condition::ChisZapOff:
            return s.ChisZapOn != 1;
        case Condition::ChisSchtOff:
            return s.ChisSchtOn != 1;
        case Condition::ByKommandOff:
            return s.ByKommandOn != 1;
        case Condition::AccidentOff:
            return s.AccidentOn != 1;
        case Condition::AddressClear:
            return AddressClear(s);
        case Condition::NuPressed:
            return s.NuPressed != 0;
        case Condition::TrNotPressed:
            return s.TrPressed != 1;
        case Condition::CodeWord:
            return CodeWordHolds(s, row);
        case Condition::SwitchSetting:
            return SwitchRuleHolds(s, row);
        case Condition::FaultSwitchesDown:
            return FaultSwitchesDown(s, row);
        case Condition::ZapSspPressed:
            return s.ZapSspPressed != 0;
        case Condition::ZapOrNotPressed:
            return s.ZapOrPressed != 1;
        case Condition::ZapOrPressed:
            return s.ZapOrPressed != 0;
        case Condition::CodeWordStored:
            return CodeWordStored(s);
        case Condition::SelectorVr:
            return s.SelectorPosition == kSelectorVr;
        case Condition::SelectorOr:
            return s.SelectorPosition == kSelectorOr;
        case Condition::AutomOn:
            return s.AutomOn != 0;
    }
    return false;
}

bool RowConditionsHold(const ConsoleState& s, const RecognitionRow& row) {
    for (const RoadCondition& c : RoadConditions(row)) {
        if (c.recognition && !ConditionHolds(c.condition, s, row)) return false;
    }
    return true;
}

int RunLengthFor(const RecognitionRow& row, const ConsoleState& s, bool flag) {
    if (row.rule == SwitchRule::Kr1Full || row.rule == SwitchRule::Kr1Short) {
        return Kr1RunLength(row, s, flag);
    }
    if (!row.hasOutcomeFile()) return row.runOnSuccess;
    return flag ? row.runOnSuccess : row.runOnFailure;
}

void LoadLampPattern(ConsoleState& s, int pattern) {
    const LampPattern& p = LampPatternAt(pattern);
    // All three registers are reset to "0" before the pattern's 1 bits are set, so nothing of the
    // previous pattern remains.
    for (auto* reg : {&s.OrRegister, &s.VrRegister, &s.RrRegister}) reg->fill("0");
    SetBits(s.OrRegister, p.orRegister);
    SetBits(s.VrRegister, p.vrRegister);
    SetBits(s.RrRegister, p.rrRegister);
}

int RecognizeCheckProgram(Console& c, const RecognitionRow& row) {
    ConsoleState& s = c.state;
    if (!RowConditionsHold(s, row)) return 0;
    if (c.print && row.action == RowAction::PrintWithText) c.print->StartPrint(true);
    if (c.print && row.action == RowAction::PrintPaperFeed) c.print->StartPrint(false);
    if (row.isMemoryTest()) {
        SetUpMemoryTestRun(s, row);
    } else {
        // ReadOutcomeFlag throws FileError for a missing file. That leaves RunLength, RunTick and
        // the lamps untouched, and the exception leaves RunRecognizers uncaught.
        const bool flag = row.hasOutcomeFile() &&
                          ReadOutcomeFlag(QString::fromLatin1(row.name.data(), row.name.size()));
        s.RunLength = RunLengthFor(row, s, flag);
    }
    s.RunTick = 0;
    LoadLampPattern(s, row.pattern);
    if (row.action == RowAction::FastBlink) SetFastBlink(c);
    return 1;
}

}  // namespace trainer
