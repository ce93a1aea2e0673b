/*
 * Finds the process that listens on a TCP port by reading /proc, and reads that process's memory
 * and thread figures. ListeningInodes takes the text of /proc/net/tcp or tcp6 and picks the inodes
 * of listening sockets on the port. FindListeningPid then walks the fd directory of every numeric
 * /proc entry, looking for a descriptor link that names one of those inodes. ReadFigures passes
 * /proc/<pid>/status to ParseStatus. The parsers take text rather than paths, and a file that
 * cannot be read counts as empty, which yields no inodes or no figures.
 */
#include "tools/kr_load/server_probe.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QList>

namespace krload {
namespace {

// Compared with the st column (field 3) of each socket line.
constexpr char kListenState[] = "0A";

QByteArray ReadProcFile(const QString& path) {
    QFile file(path);
    // An empty array splits into one empty line, which both parsers skip.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

std::vector<quint64> ListeningInodes(const QByteArray& procNetTcp, quint16 port) {
    std::vector<quint64> inodes;
    const QList<QByteArray> lines = procNetTcp.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line names the columns
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
        if (fields.size() < 10 || fields[3] != kListenState) continue;
        // The local address field ends in a hexadecimal port after its last colon: a field ending
        // in :1F90 gives port 8080.
        const qsizetype colon = fields[1].lastIndexOf(':');
        bool ok = false;
        const uint localPort = fields[1].mid(colon + 1).toUInt(&ok, 16);
        // A field with no colon makes mid(0) parse the whole field, so the colon check is needed
        // as well as ok.
        if (colon < 0 || !ok || localPort != port) continue;
        const quint64 inode = fields[9].toULongLong(&ok);
        // A zero inode is dropped, so it is never searched for among descriptors.
        if (ok && inode != 0) inodes.push_back(inode);
    }
    return inodes;
}

std::optional<ProcessFigures> ParseStatus(const QByteArray& status) {
    std::optional<qint64> rss;
    std::optional<int> threads;
    for (const QByteArray& line : status.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        bool ok = false;
        if (fields[0] == "VmRSS:") {
            const qint64 v = fields[1].toLongLong(&ok);
            if (ok) rss = v;
        } else if (fields[0] == "Threads:") {
            const int v = fields[1].toInt(&ok);
            if (ok) threads = v;
        }
    }
    // Both lines must be present; if a line repeats, its last valid value wins.
    if (!rss || !threads) return std::nullopt;
    return ProcessFigures{*rss, *threads};
}

qint64 FindListeningPid(quint16 port) {
    std::vector<quint64> inodes = ListeningInodes(ReadProcFile("/proc/net/tcp"), port);
    for (quint64 inode : ListeningInodes(ReadProcFile("/proc/net/tcp6"), port)) {
        inodes.push_back(inode);
    }
    // With no listening inode the scan of /proc is skipped.
    if (inodes.empty()) return 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(entry));
        // A directory that cannot be read lists nothing, so processes of other users are passed
        // over.
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            char link[64] = {};
            const QByteArray path = QFile::encodeName(fds.filePath(fd));
            // readlink does not terminate the text; the zeroed buffer and the byte kept back make
            // QByteArray(link) stop at the link's end, and longer targets are cut short.
            if (::readlink(path.constData(), link, sizeof link - 1) <= 0) continue;
            for (quint64 inode : inodes) {
                // The first matching process in /proc's listing order wins.
                if (QByteArray(link) == "socket:[" + QByteArray::number(inode) + "]") return pid;
            }
        }
    }
    return 0;
}

std::optional<ProcessFigures> ReadFigures(qint64 pid) {
    // A pid of 0 (what FindListeningPid returns when it finds nothing) gives nullopt without
    // touching /proc.
    if (pid <= 0) return std::nullopt;
    return ParseStatus(ReadProcFile(QStringLiteral("/proc/%1/status").arg(pid)));
}

}  // namespace krload
