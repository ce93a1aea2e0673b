// Readers of the two codogram files KR loads at start-up: "map.dat" (the map, four cleaned
// data lines per record) and "biv_test.dat" (test pattern records between junk lines), and
// the "SendMap" button's reader of any map file. The file bytes are untrusted: every line
// that does not fit the format is loaded as the rules below say and reported as a warning
// "file:line: ...", so the operator can find it. Pure functions; safe from any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "wire/codogram.h"

namespace kr {

// Longest data line read; the rest of a longer line is ignored (and reported).
inline constexpr int kMaxDataLine = 999;
// Most records taken from one file; the rest is ignored (and reported).
inline constexpr int kMaxFileRecords = 10000;

struct CodogramFile {
    std::vector<Codogram> records;  // fresh records (tag 2) filled from the file
    QStringList warnings;           // "file:line: ..." for every line loaded with a fault
    bool found = true;              // false when the file does not exist
};

// The cleaning of one map data line: everything from "//" on is cut, then everything from
// ";" on, then everything from "-" on, then every space is removed.
QString CleanDataLine(QString line);

// Map records: up to four cleaned, non-empty lines per record; a line of exactly 24
// characters fills the next word, any other line ends the record early (the remaining words
// stay '0'). A record is kept unless the file ends while it is being read. `name` is used in
// the warnings.
CodogramFile ParseMapLines(const QStringList& lines, const QString& name);

// Test records: lines are skipped until one starts with '0' or '1'; it is word 0 and the
// next three lines are words 1-3 (24 characters each, taken as they stand); the line after
// them is discarded. A record is kept unless the file ends while its words are read.
CodogramFile ParseTestLines(const QStringList& lines, const QString& name);

// Read the file (path resolved case-insensitively, Windows-1251) and parse it. A missing
// file gives no records and found = false; a file that cannot be read gives no records and
// one warning.
CodogramFile LoadMapFile(const QString& path);
CodogramFile LoadTestFile(const QString& path);

}  // namespace kr
