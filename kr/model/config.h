// KR's configuration files in the working directory: "stations.txt" (the azimuth offsets of
// RMs 1-4) and "ini_path.cfg", which names the directory of the device configuration files
// read by ReadConfigValue. Files are Windows-1251. Every call consults the files, so edits
// take effect at once; a file is read again only when its time stamp or size changed. Safe
// from any thread.
#pragma once

#include <QString>
#include <array>

namespace kr {

// s1..s4 from "stations.txt" (whitespace separated). When the file is missing, or does not
// begin with four integers, the values last read from it stay (0 before any); for a file
// that cannot be read, *problem (if given) names the line, once for each such version of
// the file.
std::array<int, 4> ReadStationOffsets(QString* problem = nullptr);
// The offset of RM n: s_n for RMs 1-4, s1 for RM 5 and any other number.
int StationOffsetFor(const std::array<int, 4>& offsets, int rm);

// The integer value of `key` in section `section` of "<dir>\<base>.txt", dir being the first
// line of "ini_path.cfg". The section line must begin with "[section]" exactly; the key, all
// that stands before the '=' (spaces included), is compared case-insensitively (Cyrillic
// too); the first matching "key=value" line counts. 0 when a file, the section or the key is
// missing, or the value is not a number.
int ReadConfigValue(const QString& base, const QString& section, const QString& key);

// Whether target maintenance runs: the device configuration enables internal targets.
bool TargetMaintenanceEnabled();

}  // namespace kr
