/*
 * Runs the server on the main thread's event loop until a signal arrives. The signal handler only
 * writes a byte to a pipe; the loop, woken by a notifier on the pipe's read end, does the
 * stopping. After the loop returns, the server is stopped before the exit status is passed back.
 */
#include "kr/server/headless.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "kr/net/kr_server.h"
#include "kr/server/startup_files.h"
#include "kr/server/stderr_log.h"

namespace kr {
namespace {

int gSignalPipe[2] = {-1, -1};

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
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace

int RunHeadless(quint16 port, const KrServerOptions& options) {
    KrServer server(options);
    // Connected before start so messages from starting also reach stderr.
    QObject::connect(&server, &KrServer::logMessage, &server,
                     qOverload<bool, const QString&>(LogToStderr), Qt::DirectConnection);
    if (!InstallSignalHandlers()) {
        LogToStderr(true, QStringLiteral("cannot install the signal handlers"));
        return 1;
    }
    if (!server.start(port)) return 1;
    // A later loss of a listening port ends the loop with status 1; a signal's quit gives 0.
    QObject::connect(&server, &KrServer::listenFailed, [] { QCoreApplication::exit(1); });
    LoadStartupFiles(server.state(), [](const QString& line) { LogToStderr(false, line); });
    QSocketNotifier notifier(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        LogToStderr(false, QStringLiteral("stopping"));
        QCoreApplication::quit();
    });
    const int code = QCoreApplication::exec();
    server.stop();
    LogToStderr(false, QStringLiteral("stopped"));
    return code;
}

}  // namespace kr
