// ConsoleState: everything the console knows (switch positions, the three registers shown on
// the lamp rows, the blink patterns of a running check, the lamp levels, the run counters and
// the key flags) and the operations several parts of the trainer share. Every bit is kept as
// a short text line ("0"/"1" for bits, "0".."3" for blink codes and lamp levels) and lines
// are compared as exact texts. Lists never change length. UI thread only; nothing locked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace trainer {

using Line = std::string;
template <std::size_t N>
using Lines = std::array<Line, N>;

inline constexpr int kLamps = 36;          // 32 register lamps + 4 parity lamps
inline constexpr int kRegisterLamps = 32;  // lamps 0..31; 32..35 are the parity lamps

struct ConsoleState {
    // Panel module.
    Lines<32> SwitchRegister;   // bit switch i raised = "1"
    Lines<4> AddressSwitches;   // or_adress_1..4
    Lines<kLamps> LampLevels;   // level each lamp shows this tick
    Lines<kLamps> ShownLevels;  // LampLevels before this tick (only 0..31 are copied)
    int32_t SelectorPosition = 0;  // 0 off, 1 or, 2 vr, 3 rr, 4 right
    uint8_t PouOn = 1;
    uint8_t NuPressed = 0;
    uint8_t AutomOn = 0;
    uint8_t ChisZapOn = 0;
    uint8_t ChisSchtOn = 0;
    uint8_t ByKommandOn = 0;
    uint8_t AccidentOn = 0;
    uint8_t TrPressed = 0;
    uint8_t ZapOrPressed = 0;
    uint8_t ZapSspPressed = 0;

    // Program module.
    Lines<kLamps> OrRegister;
    Lines<kLamps> VrRegister;
    Lines<kLamps> RrRegister;
    Lines<kLamps> OrRunPattern;
    Lines<kLamps> VrRunPattern;
    Lines<kLamps> RrRunPattern;
    int32_t RunLength = -1;  // -1 when idle
    int32_t RunTick = -1;    // -1 when idle
    uint8_t PanelLit = 0;
    uint8_t RedrawAllLamps = 0;
    uint8_t FastBlink = 0;
    uint8_t PShelfOn = 0;
    uint8_t StepMode = 0;
    uint8_t StepEnable = 1;
    // The level whose picture each parity lamp (32..35) shows. ShownLevels never covers
    // them, so without this a parity lamp lit during a run could keep its lit picture in the
    // idle display after its level dropped to "0".
    Lines<4> ParityPictures;

    ConsoleState();
};

// Resets every list, flag and counter to its start value (all lines "0", PouOn 1,
// StepEnable 1, counters -1). The picture and shelf-indicator part of start-up belongs to
// the console window.
void InitConsoleState(ConsoleState& s);

// " 0" (trimmed) becomes "1"; anything else becomes "0".
void ToggleBit(Line& line);
// 1 becomes 0; any other value becomes 1.
void ToggleFlag(uint8_t& flag);
// The fixed register contents loaded by НУ and by switching the P shelf on.
void LoadResetPattern(ConsoleState& s);
// VrRegister lines 16..31 := SwitchRegister lines 16..31.
void CopySwitchesToVr(ConsoleState& s);
// Copies the three run patterns into the registers and ends the run.
void FreezeRun(ConsoleState& s);
// Clears the registers and lamp levels, ends the run and clears PanelLit.
void PowerOffReset(ConsoleState& s);

// A line read as a number after trimming blanks; anything that is not a number gives 0.
int LineValue(const Line& line);

}  // namespace trainer
