// What the tool reads about the server process from /proc: which process listens on a TCP
// port (through /proc/net/tcp and tcp6 and the processes' open descriptors), and its
// resident memory and thread count. Linux only; safe from any thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace krload {

struct ProcessFigures {
    qint64 residentKiB = 0;  // VmRSS
    int threads = 0;
};

// The socket inodes listening on `port` in the text of /proc/net/tcp or /proc/net/tcp6.
std::vector<quint64> ListeningInodes(const QByteArray& procNetTcp, quint16 port);
// VmRSS and Threads from the text of /proc/<pid>/status; nullopt when either is missing.
std::optional<ProcessFigures> ParseStatus(const QByteArray& status);

// The process that listens on `port` (0 when none is found or it belongs to another user).
qint64 FindListeningPid(quint16 port);
// The figures of a running process; nullopt when it is gone.
std::optional<ProcessFigures> ReadFigures(qint64 pid);

}  // namespace krload
