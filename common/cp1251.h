// Windows-1251 (Cyrillic) encoding, used for every text file and protocol text both programs
// read or write. Pure functions; safe from any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace common {

// Decodes Windows-1251 bytes. The one unassigned byte (0x98) decodes to U+FFFD.
QString DecodeCp1251(const QByteArray& bytes);

// Encodes to Windows-1251. Characters the code page cannot hold become '?'.
QByteArray EncodeCp1251(const QString& text);

// Splits text into lines: CR LF, a lone CR or a lone LF ends a line. A line end at the very
// end does not start another, empty line; an empty text has no lines.
QStringList SplitLines(const QString& text);

}  // namespace common
