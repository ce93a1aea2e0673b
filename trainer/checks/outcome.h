// Outcome files: one-line text files in "..\Recycling\", prepared by the instructor outside the
// trainer, that decide whether a check program succeeds. The trainer only reads them. UI
// thread (they go through the working directory).
#pragma once

#include <QString>

namespace trainer {

// "..\Recycling\" + name + ".txt".
QString OutcomeFilePath(const QString& name);

// True when the line, with leading and trailing blanks and control characters removed, is
// exactly "1". A UTF-8 byte-order mark at the start counts as a blank.
bool IsSuccessLine(const QString& firstLine);

// The outcome flag of a program: reads the first line of its outcome file. Throws
// common::FileError ("File not found" for a missing file).
bool ReadOutcomeFlag(const QString& name);

}  // namespace trainer
