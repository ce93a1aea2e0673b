// The OR files and the memory programs. Sixteen stored 32-bit words live in
// "..\ReadWrite\OR00.txt" to "OR33.txt", one line of 32 characters '0'/'1' (character i is
// bit i) and CR LF. ЗАП ОР (TransferOrRegister, declared in checks.h) moves a word between
// the switches and the file the address switches choose; a failing memory test leaves its
// error word in OR file 00. File failures throw common::FileError. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "trainer/checks/recognition_table.h"
#include "trainer/console/console_state.h"

namespace trainer {

inline constexpr int kOrWordBits = 32;

// nn from the address switches, as the two decimal digits d1 d2 (0..33, digits 0..3):
// d1 = 2·line 0 + line 1, d2 = 2·line 2 + line 3; a line counts as 1 when it is not "0".
int OrFileNumber(const ConsoleState& s);
// "..\ReadWrite\OR" + nn as two digits + ".txt".
QString OrFilePath(int nn);

// ЗАП ОР does nothing while АВТОМ is on; otherwise the selector decides: at ВР or РР it
// stores the switch word, at ОР it loads the stored word onto the lamps.
bool OrTransferTakesEffect(const ConsoleState& s);
bool StoresSwitchWord(int selector);
bool LoadsOrWord(int selector);
// OR file nn can be read (it has been written and is readable).
bool OrFileReadable(int nn);

// Replaces OR file nn with the word as its single line (atomically).
void WriteOrFile(std::string_view word, int nn);
// Reads OR file nn into lines 0..31 of the register; lines 32..35 are left alone. The register
// is touched only after the file has been read.
void ReadOrFile(Lines<kLamps>& reg, int nn);
// The word a stored line stands for: character i is "1" only when the line's character i is
// '1'; characters past the end of a short line and any other character load "0".
std::string OrWordFromLine(const QString& line);

// The switch word: character i is '0' when switch line i is "0", otherwise '1'.
std::string SwitchWord(const ConsoleState& s);

enum class MemoryKind { Dzu, Ozu };

// Memory-test variant 2·b6 + b7 (b6, b7 are 1 when switch lines 6, 7 are "1").
int MemoryVariant(const ConsoleState& s);

// "0000" + variant in four bits + "1" + zeros + random bits, 32 characters: DZU tests have
// four zeros and 19 random bits, OZU tests seven zeros and 16. The generator is reseeded from
// the clock just before the bits are drawn.
std::string MemoryErrorWord(MemoryKind kind, int variant);

// Outcome and run length of a memory-test row: reads the row's prefix + variant; true gives
// the row's passing run (800), false its failing run (80) and the error word in OR file 00.
// RunTick and the registers are the row's later steps. Throws common::FileError for a missing
// outcome file (nothing changed) or a failed write (RunLength already set).
void SetUpMemoryTestRun(ConsoleState& s, const RecognitionRow& row);

}  // namespace trainer
