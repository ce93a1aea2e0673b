// The lamp engine's arithmetic over ConsoleState, without any picture: the idle display of the
// selected register, the blink patterns of a running check and their parity codes, the blink
// code rule and the dark override. lamp_engine.cpp strings these into one tick. Every level and
// code is a text line compared exactly ("0".."3"; a register "2" or "3" gives "6" or "9",
// which no picture belongs to). UI thread only.
#pragma once

#include "trainer/console/console_state.h"
#include "trainer/console/random.h"

namespace trainer {

// Idle is a -1 in either run counter.
bool IsIdle(const ConsoleState& s);

// ShownLevels lines 0..31 := LampLevels (or all "1" once after RedrawAllLamps, which is then
// cleared). Lines 32..35 of ShownLevels are never written.
void RememberShownLevels(ConsoleState& s);

// Idle display: both counters -1 and LampLevels 0..31 from the selected register (three times
// its value), the or register too while PanelLit is set.
void FillIdleLevels(ConsoleState& s);

// Whether the run patterns are drawn anew at run tick t (t mod 10 is 0, 8 or 9).
bool RegeneratesAt(int t);

// Lines 0..31 of the three run patterns drawn anew: three draws below 4 per line, in the
// order or, vr, rr; with FastBlink only a draw of 3 is written, the rest stay "0".
void RegeneratePatterns(ConsoleState& s, Random& random);

// The level a blink code gives at tick t, or nullptr where the code leaves the level as it is.
const char* BlinkLevel(const Line& code, int t);

// LampLevels[lamp] := "0", then the blink codes of the or pattern (selector 1 or PanelLit),
// then of the pattern of selector 2 or 3, each writing only where its code writes.
void ApplyBlinkCodes(ConsoleState& s, int lamp, int t);

// Parity codes (lines 32..35) of the run pattern the selector points at: on an even count of
// lit lines in the row the most frequent code wins (ties to the higher code, a dark row gives
// "3"); on an odd count the previous code stays.
void UpdateParityCodes(ConsoleState& s);

// Every level "0" when the selector is at 0 or 4 or the P shelf is off.
void DarkenIfOff(ConsoleState& s);

}  // namespace trainer
