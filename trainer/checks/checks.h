// The check programs as the console keys call them: ПУСК runs the recognition table
// (recognition_table.h, recognizer.h), ЗАП ОР the register transfer (register_files.h).
// UI thread only.
#pragma once

#include "trainer/console/console.h"

namespace trainer {

// ПУСК: evaluates the 28 rows of the recognition table in order and returns the OR of their
// results (1 when some row recognised its set-up and started its run). Throws
// common::FileError when an outcome file is missing, ending the press at that row.
int RunRecognizers(Console& c);

// ЗАП ОР: transfers one word between the switches and the OR file chosen by the address
// switches. Throws common::FileError on a file failure.
void TransferOrRegister(Console& c);

}  // namespace trainer
