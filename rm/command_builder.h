// Builds the settings and command codograms an RM sends, from named parameters: for the
// rm-sim tool ("--settings mode=3 group=1", "--command zone-start az=350 d=100") and for
// tests. Pure functions; safe from any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "wire/rm_codograms.h"

namespace kr {

// Parameters of a named command; each command reads the ones it needs.
struct CommandArgs {
    double azimuth = 0, distance = 0;  // position (az, d)
    int rm = 0;                        // RM number field (map-choose)
    int number = 0;                    // target or station number (n)
    int mode = 0;                      // mode bits: 0, 1, 3, 4
    bool marked = false;               // target-new
    int stationKind = 3;               // station-state: 2, 3, 4 or 6
    int state = 1;                     // station-state: 1 active, 0 inactive
    int level = 0, course = 0;         // target-course: 0-300, 0-360
    int speed = 0;                     // target-speed: 0-2000
    int speedClass = 1;                // target-class: 1, 2, 3 (1.6, 3.2, 6.4)
    int kindCode = 1;                  // target-class: 1-7
    bool confirm = false;              // also set the confirmation flag (word 2 char 3)
};

struct NamedCommandInfo {
    const char* name;
    const char* keys;  // the keys it reads, for --help
    const char* what;
};
// Every command name, in help order.
std::span<const NamedCommandInfo> NamedCommands();

// A command codogram by name; nothing (and *error set) for an unknown name or a value out of
// range.
std::optional<Codogram> MakeNamedCommand(const QString& name, const CommandArgs& args,
                                         QString* error = nullptr);
// A settings codogram carrying the values.
Codogram MakeSettingsCodogram(const SettingsFields& settings);

// The same from "key=value" words. Settings keys: mode, a, b, c, group, station, scale,
// sector. Command keys: az, d, rm, n, mode, marked, kind, state, level, course, speed, class,
// confirm.
std::optional<Codogram> SettingsFromArgs(const QStringList& keyValues, QString* error = nullptr);
std::optional<Codogram> CommandFromArgs(const QString& name, const QStringList& keyValues,
                                        QString* error = nullptr);

}  // namespace kr
