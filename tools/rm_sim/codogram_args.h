// Building RM codograms from "key=value" arguments, as an operator types them for rm-sim:
// the settings codogram and the command codograms (a raw form that sets fields directly;
// named commands join the table in codogram_args.cpp). Also the polar and Cartesian position
// fields that rm-sim writes and reads. Pure functions.
#pragma once

#include <QString>
#include <QStringList>

#include "kr/codogram/codogram.h"

namespace rmsim {

// Position fields: polar distance in word 1 chars 9-21 (step 0.2), azimuth in word 2 chars
// 9-20 (step 0.08783333333333333 degree); Cartesian Y in word 1 chars 8-21, X in word 2
// chars 8-21 (step 0.2). Writing rounds half away from zero and caps at the field's maximum.
inline constexpr double kDistanceStep = 0.2;
inline constexpr double kAzimuthStep = 0.08783333333333333;

struct Polar {
    double azimuth = 0;
    double distance = 0;
};
struct Cartesian {
    double x = 0;
    double y = 0;
};

long RoundHalfAway(double x);
void WritePolar(kr::Codogram& c, double azimuth, double distance);
Polar ReadPolar(const kr::Codogram& c);
Cartesian ReadCartesian(const kr::Codogram& c);

// A settings codogram (kind 1). Keys: mode (0, 1, 3, 4), optionA (0-5), optionB (1-3),
// optionC (0-3, 5), group (0-5), station (0-15), range (100, 200, 400, 800), sector (22.5,
// 45, 90, 180, 360), and wWcC=0|1 for any single bit character (word W, character C).
// On a bad key or value: a fresh record and the reason in *error.
kr::Codogram BuildSettings(const QStringList& keyValues, QString* error);

// A command codogram (kind 2) by name. "raw" takes: code (0-15), rm (0-15), mode (0, 1, 3,
// 4), az and d (polar position in degrees and distance units), number (0-999999, its digits
// in the six digit slots with 0 written as 10), digits (six raw 4-bit values D0,...,D5) and
// wWcC=0|1.
kr::Codogram BuildCommand(const QString& name, const QStringList& keyValues, QString* error);

// One line per command name with its keys, for --help.
QStringList CommandHelp();

}  // namespace rmsim
