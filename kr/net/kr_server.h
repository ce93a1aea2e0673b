// The KR server without any window: the shared state, the RM listener on port P and the SYS
// listener on P+1 (every local address), and one worker thread per accepted connection.
// Used by the headless program, the dialogs and the tests.
//
// Threads: create, start, stop and destroy it on the main thread (the thread whose event
// loop runs the listeners). logMessage is emitted from any thread; state() is shared with
// every session under the locks ServerState documents.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "kr/net/session_limits.h"
#include "kr/server_state.h"

class QTcpServer;
class QThread;

namespace kr {

struct KrServerOptions {
    SessionLimits limits;
    // Where kr_sys.log is written; the working directory by default.
    QString workDir = QStringLiteral(".");
};

class KrServer : public QObject {
    Q_OBJECT
public:
    explicit KrServer(KrServerOptions options = {}, QObject* parent = nullptr);
    ~KrServer() override;  // stops

    // Listens on `port` (RMs) and `port` + 1 (SYS) on every local address. On failure nothing
    // listens, the reason goes to *error (and to logMessage) and false is returned.
    bool start(quint16 port, QString* error = nullptr);
    // Closes both listeners and every connection, and joins every worker thread.
    void stop();

    bool isListening() const;
    quint16 rmPort() const { return port_; }
    quint16 sysPort() const { return quint16(port_ + 1); }
    // Worker threads still running (RM and SYS connections).
    int connectionCount();
    // RM i (1-5) is connected: registered and active.
    std::array<bool, 5> connectedRms() const;

    ServerState& state() { return *state_; }

Q_SIGNALS:
    // Connections, registrations and errors. `error` lines are what a windowed program shows
    // in a message box. Emitted from the thread where the event happened.
    void logMessage(bool error, const QString& text);

private:
    void accept(qintptr descriptor, bool sys);
    void reap();
    void log(bool error, const QString& text);

    KrServerOptions options_;
    std::unique_ptr<ServerState> state_;
    std::unique_ptr<QTcpServer> rmListener_;
    std::unique_ptr<QTcpServer> sysListener_;
    std::vector<QThread*> threads_;
    quint16 port_ = 0;
};

}  // namespace kr
