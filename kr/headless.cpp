/*
 * Runs the server without windows: its log lines and the program's own go to stderr with a time
 * stamp, and SIGINT or SIGTERM quit the Qt event loop, after which the server is stopped.
 */
#include "kr/headless.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "kr/app/kr_app.h"
#include "kr/net/kr_server.h"

namespace kr {
namespace {

int gSignalPipe[2] = {-1, -1};

// Only write() is called here, as POSIX lists it as async-signal-safe; a failed write is ignored.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop through a pipe, so the handler itself does nothing
// but write a byte.
bool InstallSignalHandlers() {
    if (::pipe(gSignalPipe) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

void LogToStderr(bool error, const QString& text) {
    // One lock for the whole process, so lines from different threads never interleave on stderr.
    static std::mutex mutex;
    const QByteArray out =
        (QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz ")) +
         (error ? QStringLiteral("error: ") : QString()) + text + QLatin1Char('\n'))
            .toLocal8Bit();
    std::lock_guard lock(mutex);
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

int RunHeadless(quint16 port, const KrServerOptions& options) {
    KrServer server(options);
    // A direct connection prints each server line in the thread that emits it.
    QObject::connect(&server, &KrServer::logMessage, &server, LogToStderr, Qt::DirectConnection);
    if (!InstallSignalHandlers()) {
        LogToStderr(true, QStringLiteral("cannot install the signal handlers"));
        return 1;
    }
    if (!server.start(port)) return 1;
    LoadStartupFiles(server.state(), [](const QString& line) { LogToStderr(false, line); });
    // Fires in the event loop once the handler's byte arrives on the pipe.
    QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        LogToStderr(false, QStringLiteral("stopping"));
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    server.stop();
    LogToStderr(false, QStringLiteral("stopped"));
    return 0;
}

}  // namespace kr
