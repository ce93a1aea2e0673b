/*
 * Implements the shared state operations: start values, bit and flag toggles, the fixed reset
 * load, copying switches to VR, freezing a run, power-off clearing and reading a line as a number.
 * Each works only on the state passed in and keeps every list at its fixed length.
 */
#include "trainer/console/console_state.h"

#include <charconv>

namespace trainer {
namespace {

template <std::size_t N>
void fill(Lines<N>& lines, const char* text) {
    for (Line& line : lines) line = text;
}

// Strips only spaces and tabs at both ends; any other whitespace stays and makes the line unequal
// to "0" and unparsable as a number.
std::string_view trimmed(const Line& line) {
    std::string_view v(line);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

}  // namespace

// A freshly built state and one reset by InitConsoleState hold the same values.
ConsoleState::ConsoleState() { InitConsoleState(*this); }

void InitConsoleState(ConsoleState& s) {
    s.RunLength = -1;
    s.RunTick = -1;
    s.FastBlink = 0;
    s.SelectorPosition = 0;
    for (auto* list : {&s.LampLevels, &s.ShownLevels, &s.OrRegister, &s.VrRegister, &s.RrRegister,
                       &s.OrRunPattern, &s.VrRunPattern, &s.RrRunPattern}) {
        fill(*list, "0");
    }
    s.PouOn = 1;
    s.NuPressed = s.AutomOn = s.ChisZapOn = s.ChisSchtOn = s.ByKommandOn = s.AccidentOn = 0;
    s.TrPressed = s.ZapOrPressed = s.ZapSspPressed = 0;
    fill(s.AddressSwitches, "0");
    fill(s.SwitchRegister, "0");
    fill(s.ParityPictures, "0");
    s.PShelfOn = 0;
    s.PanelLit = 0;
    s.RedrawAllLamps = 0;
    s.StepMode = 0;
    s.StepEnable = 1;
}

// Example: " 0" and "0\t" become "1"; "1", "2" and "" become "0".
void ToggleBit(Line& line) { line = trimmed(line) == "0" ? "1" : "0"; }

// Example: both 0 and 2 become 1.
void ToggleFlag(uint8_t& flag) { flag = flag == 1 ? 0 : 1; }

void LoadResetPattern(ConsoleState& s) {
    fill(s.OrRegister, "0");
    fill(s.VrRegister, "0");
    fill(s.RrRegister, "0");
    for (int i : {0, 2, 5, 10, 13, 15, 17, 18, 19, 23, 25, 28, 29}) s.OrRegister[i] = "1";
    for (int i : {0, 1, 2, 16}) s.VrRegister[i] = "1";
}

void CopySwitchesToVr(ConsoleState& s) {
    for (int i = 16; i <= 31; ++i) {
        s.VrRegister[i] = "0";
        s.VrRegister[i] = s.SwitchRegister[i];
    }
}

void FreezeRun(ConsoleState& s) {
    s.OrRegister = s.OrRunPattern;
    s.VrRegister = s.VrRunPattern;
    s.RrRegister = s.RrRunPattern;
    s.RunLength = -1;
    s.RunTick = -1;
}

// Run patterns, switches, ShownLevels and ParityPictures are left as they are.
void PowerOffReset(ConsoleState& s) {
    fill(s.OrRegister, "0");
    fill(s.VrRegister, "0");
    fill(s.RrRegister, "0");
    fill(s.LampLevels, "0");
    s.RunLength = -1;
    s.RunTick = -1;
    s.PanelLit = 0;
}

int LineValue(const Line& line) {
    const std::string_view v = trimmed(line);
    int value = 0;
    // Examples: " 12 " gives 12, "-1" gives -1, "3x" gives 0 because text remains after the
    // digits, and a value beyond int gives 0 because from_chars reports it out of range.
    const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    return (ec == std::errc() && ptr == v.data() + v.size()) ? value : 0;
}

}  // namespace trainer
