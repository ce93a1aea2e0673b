#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/cp1251.h"

namespace common {

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString cannotOpenMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
}

QString resolvePath(const QString& path) {
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    const bool absolute = normalised.startsWith(u'/');
    const QStringList parts = normalised.split(u'/', Qt::SkipEmptyParts);
    // Qt reads a path that starts with ':' as one of its built-in resources, so such a first
    // component is anchored at "." to stay a file name. Components are joined by hand for
    // the same reason: QDir::filePath takes a ':' name as a path of its own.
    QString current = absolute ? QStringLiteral("/")
                      : !parts.isEmpty() && parts.first().startsWith(u':') ? QStringLiteral(".")
                                                                            : QString();
    const auto join = [&current](const QString& name) {
        if (current.isEmpty()) return name;
        return current.endsWith(u'/') ? current + name : current + u'/' + name;
    };
    for (const QString& part : parts) {
        QString next = join(part);
        if (part != u"." && part != u".." && !QFileInfo::exists(next)) {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = join(entry);
                    break;
                }
            }
        }
        current = next;
    }
    return current.isEmpty() ? QStringLiteral(".") : current;
}

QByteArray readFileBytes(const QString& path, bool missingIsNotFound) {
    const QString resolved = resolvePath(path);
    QFile file(resolved);
    if (missingIsNotFound && !QFileInfo::exists(resolved)) throw FileError(QStringLiteral("File not found"));
    if (!file.open(QIODevice::ReadOnly)) throw FileError(cannotOpenMessage(path, file.errorString()));
    if (file.size() > kMaxReadBytes) throw FileError(cannotOpenMessage(path, QStringLiteral("File too large")));
    // Sequential files report size 0; read them in bounded chunks.
    QByteArray bytes = file.size() > 0 ? file.read(file.size()) : QByteArray();
    char chunk[4096];
    qint64 got;
    while ((got = file.read(chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, got);
        if (bytes.size() > kMaxReadBytes) throw FileError(cannotOpenMessage(path, QStringLiteral("File too large")));
    }
    if (got < 0) throw FileError(cannotOpenMessage(path, file.errorString()));
    return bytes;
}

QStringList readTextLines(const QString& path) { return splitLines(decodeCp1251(readFileBytes(path))); }

QString readFirstLine(const QString& path) {
    const QStringList lines = readTextLines(path);
    return lines.isEmpty() ? QString() : lines.first();
}

void writeTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encodeCp1251(line);
        bytes += "\r\n";
    }
    QSaveFile file(resolvePath(path));
    if (!file.open(QIODevice::WriteOnly)) throw FileError(cannotOpenMessage(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw FileError(cannotOpenMessage(path, file.errorString()));
    }
}

}  // namespace common
