// The print test pattern: at every start the trainer turns the first line of
// "..\Print\ReadFrom.txt" into the 74 lines of "..\Print\64.txt" that the print window shows
// scrolling out of the printer. UI thread (start-up) only.
#pragma once

#include <QString>
#include <QStringList>

namespace trainer {

inline const QString kPrintSourceFile = QStringLiteral("..\\Print\\ReadFrom.txt");
inline const QString kPrintPatternFile = QStringLiteral("..\\Print\\64.txt");

// A longer first line is refused: the pattern repeats it 71 times, so a huge line would make
// a file of gigabytes.
inline constexpr qsizetype kMaxPrintLineLength = 65536;

// The 74 lines built from one text line: three empty lines; 64 lines of the text framed as
// "    " + line + " ", rotated one place further on each line (the first four characters stay);
// three empty lines; the text after the 64th rotation three times; and once more with
// everything from the 32nd character on blanked.
QStringList BuildPrintPattern(const QString& line);

// Reads the first line of ReadFrom.txt and replaces 64.txt atomically with its pattern.
// Throws common::FileError when ReadFrom.txt cannot be read, its first line is too long, or
// 64.txt cannot be written (64.txt is then left as it was).
void WritePrintPattern();

}  // namespace trainer
