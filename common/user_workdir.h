// The per-user working folder of an installed program. An installed program finds its shipped
// data in <prefix>/share/<name>/ (beside its bin/ folder) and its site-wide settings in
// /etc/<name>/ (<prefix>/etc/<name>/ for a prefix other than /usr), which it must not write
// to, so it works in $XDG_DATA_HOME/<name>/ (default ~/.local/share/<name>/): a copy of what a
// user may change, prepared from both on first start and brought up to date by later starts
// without ever touching a file the user changed. Folders the program only reads (the
// trainer's pictures and help texts) are not copied but read where they are installed
// (SetSharedDataFolders). A program run from the build tree has no such data folder and
// starts where it is. Called from main() before any window exists; not thread-safe.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace common {

// <binDir>/../share/<name> when that folder exists (the program is installed), else empty.
QString InstalledDataDir(const QString& binDir, const QString& name);

// The site-wide settings of an installed program whose data folder is dataDir
// (<prefix>/share/<name>): /etc/<name> for the prefix /usr, else <prefix>/etc/<name>.
QString InstalledConfigDir(const QString& dataDir, const QString& name);

// $XDG_DATA_HOME/<name>, or ~/.local/share/<name> when XDG_DATA_HOME is unset, empty or
// not an absolute path.
QString UserDataDir(const QString& name);

// What one preparation did.
struct SeedReport {
    int copied = 0;   // files the user folder did not have yet
    int updated = 0;  // unchanged copies of an older install, replaced by the new version
    int kept = 0;     // files the user changed (or deleted), left as they are
    int removed = 0;  // unchanged copies of files no longer shipped (now read in place)
};

// One tree the working tree is made from: every file below `source` is copied to the same
// relative path, except those below its top-level folders `readInPlace`.
struct ShippedTree {
    QString source;
    QStringList readInPlace;
};

// Brings the working tree `target` up to date with the shipped trees (a later tree's file
// wins over an earlier one's of the same path):
//  - a shipped file the tree never had is copied (so a newer install adds its new files);
//  - a copy still equal to what was shipped before is replaced by the new shipped version;
//  - a copy still equal to what was shipped before that is no longer shipped is removed;
//  - a file the user changed, and a shipped file the user deleted, stay as the user left them.
// What was shipped is remembered in <target>/.kr1-shipped (checksum and path per line),
// written last: each file is copied atomically, so an interrupted preparation leaves only
// whole files and the next start finishes it. Returns false with *error set on the first
// failure.
bool SeedWorkingTree(const QList<ShippedTree>& trees, const QString& target, SeedReport* report,
                     QString* error);
// The same for one tree copied whole.
bool SeedWorkingTree(const QString& source, const QString& target, SeedReport* report,
                     QString* error);

// For main(): when the running program is installed (see InstalledDataDir), prepares its user
// folder from the data folder (without the folders `readInPlace`, which are then read from
// the data folder) and the settings folder when there is one, and changes into
// <user folder>/<subdir> (subdir may be empty). When it is not installed, does nothing.
// Returns false with *error set when the folder cannot be prepared or entered.
bool EnterUserWorkdir(const QString& name, const QString& subdir, const QStringList& readInPlace,
                      QString* error);

}  // namespace common
