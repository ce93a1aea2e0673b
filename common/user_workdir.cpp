/*
 * Prepares a writable per-user copy of installed data and makes it the working directory.
 * EnterUserWorkdir looks for the data at bin/../share/<name> and for an optional config folder
 * under the prefix's etc. SeedWorkingTree copies those trees into the user's data folder and
 * compares files against the .kr1-shipped checksum list from the previous preparation. Untouched
 * copies are refreshed, while edited or user-made files are kept. Only after seeding succeeds does
 * it change into the subfolder and register the readInPlace folders with SetSharedDataFolders;
 * those folders are never copied.
 */
#include "common/user_workdir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include "common/files.h"

namespace common {
namespace {

// File in the target's root listing every file the last preparation shipped, with its checksum.
// This list is how a later start tells a user's edit from an untouched copy.
const QString kShippedList = QStringLiteral(".kr1-shipped");

using Checksums = QMap<QString, QByteArray>;  // relative path -> hex SHA-256

// Hex SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result().toHex();
}

// The list written by the last preparation; lines that do not parse are ignored.
Checksums readShippedList(const QString& target) {
    Checksums list;
    QFile file(QDir(target).filePath(kShippedList));
    if (!file.open(QIODevice::ReadOnly)) return list;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype gap = line.indexOf("  ");
        // A line is a 64-digit hex hash, two spaces, then the relative path. The first two-space
        // gap must sit right after the hash, so a path that itself contains two spaces still
        // parses.
        if (gap == 64) list.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
    }
    return list;
}

bool writeShippedList(const QString& target, const Checksums& list, QString* error) {
    QSaveFile file(QDir(target).filePath(kShippedList));
    if (file.open(QIODevice::WriteOnly)) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            file.write(it.value() + "  " + it.key().toUtf8() + '\n');
        }
        // QSaveFile replaces the list only on commit, so a failed write leaves the previous list
        // in place.
        if (file.commit()) return true;
    }
    *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

// Copies source over target atomically (written beside, then renamed), so a failure never
// leaves half a file for a later start to mistake for a user's edit.
bool copyFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (out.open(QIODevice::WriteOnly)) {
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            // A read error ends the loop early. in.atEnd() then stays false, so the partial output
            // is discarded instead of committed.
            if (chunk.isEmpty() && in.error() != QFile::NoError) break;
            if (out.write(chunk) != chunk.size()) break;
        }
        if (in.atEnd() && out.commit()) return true;
    }
    out.cancelWriting();
    *error = QStringLiteral("cannot write %1: %2").arg(target, out.errorString());
    return false;
}

// Every folder below the tree's root and every file (relative path -> full path), without
// the folders it leaves in place.
void listTree(const ShippedTree& tree, QSet<QString>* folders, QMap<QString, QString>* files) {
    const QDir base(tree.source);
    QDirIterator it(tree.source, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        // Anything under a readInPlace top-level folder, in any case, is skipped, and so is that
        // folder itself.
        if (tree.readInPlace.contains(relative.section(u'/', 0, 0), Qt::CaseInsensitive)) continue;
        if (info.isDir()) {
            folders->insert(relative);
        } else {
            files->insert(relative, info.filePath());
        }
    }
}

}  // namespace

QString InstalledDataDir(const QString& binDir, const QString& name) {
    // Example: binDir /usr/bin and name trainer give /usr/share/trainer. The result is empty when
    // that folder does not exist.
    const QString dir = QDir::cleanPath(binDir + QStringLiteral("/../share/") + name);
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString UserDataDir(const QString& name) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME falls back to ~/.local/share.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + '/' + name);
}

QString InstalledConfigDir(const QString& dataDir, const QString& name) {
    // The data folder is <prefix>/share/<name>, so two levels up is the prefix. /usr/share/trainer
    // gives /etc/trainer; /opt/x/share/trainer gives /opt/x/etc/trainer.
    const QString prefix = QDir::cleanPath(dataDir + QStringLiteral("/../.."));
    const QString etc =
        prefix == u"/usr" ? QStringLiteral("/etc") : prefix + QStringLiteral("/etc");
    return etc + u'/' + name;
}

bool SeedWorkingTree(const QList<ShippedTree>& trees, const QString& target, SeedReport* report,
                     QString* error) {
    QSet<QString> folderSet;
    QMap<QString, QString> files;  // relative path -> the shipped file
    for (const ShippedTree& tree : trees) {
        if (!QFileInfo(tree.source).isDir()) {
            *error = QStringLiteral("the shipped data folder %1 is missing").arg(tree.source);
            return false;
        }
        listTree(tree, &folderSet, &files);
    }
    QStringList folders(folderSet.begin(), folderSet.end());
    folders.sort();
    const QDir into(target);
    // The empty entry creates the target itself first. Sorting puts each parent folder before its
    // children.
    for (const QString& folder : QStringList{QString()} + folders) {
        if (!into.mkpath(folder.isEmpty() ? QStringLiteral(".") : folder)) {
            *error = QStringLiteral("cannot create the folder %1").arg(into.filePath(folder));
            return false;
        }
    }
    const Checksums before = readShippedList(target);
    Checksums shipped;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString& file = it.key();
        const QString& from = it.value();
        const QString to = into.filePath(file);
        const QByteArray now = checksum(from);
        if (now.isEmpty()) {
            *error = QStringLiteral("cannot read %1").arg(from);
            return false;
        }
        shipped.insert(file, now);
        const QFileInfo present(to);
        const QByteArray current = present.isFile() ? checksum(to) : QByteArray();
        // Already identical to the shipped file; it has still been recorded in the new list.
        if (current == now) continue;
        // A file never shipped before and absent is copied as new. A copy whose checksum still
        // equals the last shipped one was never edited, so it is overwritten. Everything else is
        // kept: a user edit, a user's own file where nothing was shipped, or a shipped file the
        // user deleted, which stays deleted.
        const bool neverShipped = !before.contains(file);
        const bool unchangedCopy = !current.isEmpty() && current == before.value(file);
        if ((neverShipped && !present.exists()) || unchangedCopy) {
            if (!copyFile(from, to, error)) return false;
            ++(unchangedCopy ? report->updated : report->copied);
        } else {
            ++report->kept;
        }
    }
    // Copies an older install made of files now read in place (or gone) are dropped when the
    // user never changed them; the list forgets them either way.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString path = into.filePath(it.key());
        // A missing file's checksum is empty and never matches, so only unedited copies are
        // removed.
        if (!shipped.contains(it.key()) && checksum(path) == it.value() && QFile::remove(path)) {
            ++report->removed;
        }
    }
    // Written only after every copy succeeded. An earlier failure therefore leaves the old list
    // for the next start to compare against.
    return writeShippedList(target, shipped, error);
}

bool SeedWorkingTree(const QString& source, const QString& target, SeedReport* report,
                     QString* error) {
    // A single tree with nothing read in place.
    return SeedWorkingTree({ShippedTree{source, {}}}, target, report, error);
}

bool EnterUserWorkdir(const QString& name, const QString& subdir, const QStringList& readInPlace,
                      QString* error) {
    const QString data = InstalledDataDir(QCoreApplication::applicationDirPath(), name);
    // Without installed data beside the executable, the current directory is kept and the call
    // succeeds.
    if (data.isEmpty()) return true;
    const QString home = UserDataDir(name);
    QList<ShippedTree> trees{{data, readInPlace}};
    const QString config = InstalledConfigDir(data, name);
    // The config tree is merged into the same target after the data tree. On a duplicate relative
    // path, files.insert keeps the later tree's file, the config one.
    if (QFileInfo(config).isDir()) trees.append({config, {}});
    SeedReport report;
    QString reason;
    if (!SeedWorkingTree(trees, home, &report, &reason)) {
        *error = QStringLiteral("cannot prepare the working folder %1: %2").arg(home, reason);
        return false;
    }
    const QString dir = QDir(home).filePath(subdir);
    // The change of directory happens only after seeding, so relative paths resolve inside a
    // prepared tree.
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        *error = QStringLiteral("cannot change to the working folder %1").arg(dir);
        return false;
    }
    // Registered only when there are folders to share. Paths below the new working directory that
    // exist nowhere there then resolve into the installed data.
    if (!readInPlace.isEmpty()) SetSharedDataFolders(home, data, readInPlace);
    return true;
}

}  // namespace common
