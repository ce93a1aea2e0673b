// Starts `kr --headless` on a free port of 127.0.0.1 for a self-contained run (the tool's
// --launch option and the CI test), and stops it with SIGTERM. Main thread only.
#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace krload {

class ServerProcess {
public:
    ~ServerProcess();  // stops

    // Tries random ports until the program says it listens; false (and why) on failure.
    bool start(const QString& program, const QString& workDir, QString* error = nullptr);
    // SIGTERM, then waits; true when it ended normally with status 0.
    bool stop();

    quint16 port() const { return port_; }
    qint64 pid() const { return process_ ? process_->processId() : 0; }
    bool running() const { return process_ && process_->state() == QProcess::Running; }

private:
    void readLog();

    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
};

}  // namespace krload
