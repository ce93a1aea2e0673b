// The evaluator of one recognition row: tests the console against the row and, when it
// matches, sets up the row's run (outcome file, run length, step counter, lamp pattern, extra
// action). The rules that differ between rows are switched on the row's SwitchRule and
// RowAction. UI thread only.
#pragma once

#include <cstdint>

#include "trainer/checks/recognition_table.h"
#include "trainer/console/console.h"

namespace trainer {

// The switch word as the code words read it: bit n set when switch line n is "1".
uint32_t SwitchBits(const ConsoleState& s);

// Whether one condition of a row's road holds on the console. CodeWordStored reads OR file
// 00 (a file that cannot be read holds no word); the others only look at the state.
bool ConditionHolds(Condition c, const ConsoleState& s, const RecognitionRow& row);

// Every recognition condition of the row's road: what decides whether ПУСК matches the row.
// No side effects.
bool RowConditionsHold(const ConsoleState& s, const RecognitionRow& row);

// None of the row's fault switches is raised (a raised one makes the failing run).
bool FaultSwitchesDown(const ConsoleState& s, const RecognitionRow& row);

// RunLength of a row that is not a memory test, for the outcome flag (ignored by rows without
// an outcome file).
int RunLengthFor(const RecognitionRow& row, const ConsoleState& s, bool flag);

// Lines 0..35 of the three registers := "0", then "1" where the pattern (1..13) marks them.
void LoadLampPattern(ConsoleState& s, int pattern);

// Evaluates one row: returns 1 when it matched and has set up its run, 0 when it did not
// match (nothing changed). Throws common::FileError when its outcome file is missing, when
// the print window cannot load its page (row 23) or when OR file 00 cannot be written (a
// failing memory test); the row has then changed no more than the failure point allows.
int RecognizeCheckProgram(Console& c, const RecognitionRow& row);

}  // namespace trainer
