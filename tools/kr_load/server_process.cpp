/*
 * Runs the server as a child QProcess on a random port and owns it until stop() or destruction.
 * start makes up to kAttempts tries, each with a new process and a new port. An attempt succeeds
 * once stderr has shown "listening" within kStartTimeoutMs while the process is still running. A
 * program that cannot be started at all ends the tries at once. After a good start, readLog drains
 * stderr; stop sends SIGTERM, kills the process after kStopTimeoutMs, and reports whether it
 * exited cleanly with status 0.
 */
#include "tools/kr_load/server_process.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <csignal>

namespace krload {
namespace {

constexpr int kAttempts = 10;
constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;

}  // namespace

ServerProcess::~ServerProcess() {
    stop();
}

// The server logs every connection; the log is read as it comes (and dropped) so that the
// pipe never fills.
void ServerProcess::readLog() {
    process_->readAllStandardError();
}

bool ServerProcess::start(const QString& program, const QString& workDir, QString* error) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // bounded(40000) yields 0 to 39999, so the port lies in 20000 to 59999.
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        process_ = std::make_unique<QProcess>();
        process_->setReadChannel(QProcess::StandardError);  // what waitForReadyRead waits for
        process_->start(program, {QStringLiteral("--headless"), QStringLiteral("--port"),
                                  QString::number(port), QStringLiteral("--workdir"), workDir});
        if (!process_->waitForStarted()) {
            if (error)
                *error =
                    QStringLiteral("cannot start %1: %2").arg(program, process_->errorString());
            process_.reset();
            return false;
        }
        QByteArray log;
        QDeadlineTimer deadline(kStartTimeoutMs);
        // The log accumulates over reads, so "listening" is still found when it arrives split
        // across two reads.
        while (process_->state() == QProcess::Running && !log.contains("listening") &&
               !deadline.hasExpired()) {
            process_->waitForReadyRead(int(deadline.remainingTime()));
            log += process_->readAllStandardError();
        }
        if (process_->state() == QProcess::Running && log.contains("listening")) {
            port_ = port;
            QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(),
                             [this] { readLog(); });
            return true;
        }
        // A failed attempt is killed and reaped before the next one replaces process_; *error
        // keeps only the last attempt's log.
        process_->kill();
        process_->waitForFinished();
        if (error)
            *error = QStringLiteral("%1 did not start listening: %2")
                         .arg(program, QString::fromLocal8Bit(log.trimmed()));
    }
    // After the last failed attempt process_ still holds the reaped process.
    process_.reset();
    return false;
}

bool ServerProcess::stop() {
    if (!process_) return false;
    const bool wasRunning = process_->state() == QProcess::Running;
    if (wasRunning) {
        ::kill(pid_t(process_->processId()), SIGTERM);
        // After the timeout the process is killed; the wait below then reaps it.
        if (!process_->waitForFinished(kStopTimeoutMs)) process_->kill();
    }
    process_->waitForFinished();
    // A process that had already ended before stop() counts as false, even if it exited with
    // status 0.
    const bool ok =
        wasRunning && process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
    process_.reset();
    return ok;
}

}  // namespace krload
