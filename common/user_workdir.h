// The per-user working folder of an installed program. An installed program finds its shipped
// data in <prefix>/share/<name>/ (beside its bin/ folder), which it must not write to, so it
// works in a copy: $XDG_DATA_HOME/<name>/ (default ~/.local/share/<name>/), prepared from the
// shipped data on first start and brought up to date by later starts without ever touching a
// file the user changed. A program run from the build tree has no such data folder and
// starts where it is. Called from main() before any window exists; not thread-safe.
#pragma once

#include <QString>

namespace common {

// <binDir>/../share/<name> when that folder exists (the program is installed), else empty.
QString InstalledDataDir(const QString& binDir, const QString& name);

// $XDG_DATA_HOME/<name>, or ~/.local/share/<name> when XDG_DATA_HOME is unset, empty or
// not an absolute path.
QString UserDataDir(const QString& name);

// What one preparation did.
struct SeedReport {
    int copied = 0;   // files the user folder did not have yet
    int updated = 0;  // unchanged copies of an older install, replaced by the new version
    int kept = 0;     // files the user changed (or deleted), left as they are
};

// Brings the working tree `target` up to date with the shipped tree `source`:
//  - a shipped file the tree never had is copied (so a newer install adds its new files);
//  - a copy still equal to what was shipped before is replaced by the new shipped version;
//  - a file the user changed, and a shipped file the user deleted, stay as the user left them.
// What was shipped is remembered in <target>/.kr1-shipped (checksum and path per line),
// written last: each file is copied atomically, so an interrupted preparation leaves only
// whole files and the next start finishes it. Returns false with *error set on the first
// failure.
bool SeedWorkingTree(const QString& source, const QString& target, SeedReport* report,
                     QString* error);

// For main(): when the running program is installed (see InstalledDataDir), prepares its user
// folder and changes into <user folder>/<subdir> (subdir may be empty). When it is not
// installed, does nothing. Returns false with *error set when the folder cannot be prepared
// or entered.
bool EnterUserWorkdir(const QString& name, const QString& subdir, QString* error);

}  // namespace common
