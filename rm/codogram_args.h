// Building RM codograms from "key=value" words as an operator types them for rm-sim. The
// settings codogram and the named commands come from rm/command_builder.h, the one
// builder that KR's tests use too. On top of it every codogram takes raw bit keys wWcC=0|1
// (word W, character C), and the "raw" command writes the command fields directly. Pure
// functions.
#pragma once

#include <QString>
#include <QStringList>

#include "wire/codogram.h"

namespace rm {

// A settings codogram (kind 1). Keys: mode (0, 1, 3, 4), a (option A 0-5), b (option B
// 1-3), c (option C 0-3, 5), group (target group 0-5), station (0-15), scale (100, 200, 400,
// 800), sector (22.5, 45, 90, 180, 360) and wWcC=0|1. On a bad key or value: a fresh record
// and the reason in *error (cleared on success).
kr::Codogram BuildSettings(const QStringList& keyValues, QString* error);

// A command codogram (kind 2) by name: one of kr::NamedCommands() with its keys, or "raw"
// with code (0-15), rm (0-15), mode (0, 1, 3, 4), az and d (polar position), number
// (0-999999) or digits (six raw 4-bit values D0,...,D5), and wWcC=0|1 for the flags.
kr::Codogram BuildCommand(const QString& name, const QStringList& keyValues, QString* error);

// Help lines: the settings keys, then one line per command with its keys and what it does.
QStringList SettingsHelp();
QStringList CommandHelp();

}  // namespace rm
