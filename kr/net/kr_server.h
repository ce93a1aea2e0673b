// The KR server without any window: the shared state, the RM listener on port P and the SYS
// listener on P+1 (on every local address, or on each address given), the admission of every
// accepted connection, and one worker thread per admitted connection.
// Used by the headless program, the dialogs and the tests.
//
// Threads: create, start, stop and destroy it on the main thread (the thread whose event
// loop runs the listeners). logMessage is emitted from any thread; state() is shared with
// every session under the locks ServerState documents.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "kr/model/server_state.h"
#include "kr/net/admission.h"
#include "kr/net/bound_socket.h"
#include "kr/net/sys_channel.h"
#include "wire/session_limits.h"

class QTcpServer;
class QThread;

namespace kr {

struct KrServerOptions {
    SessionLimits limits;
    // Where kr_sys.log is written; the working directory by default.
    QString workDir = QStringLiteral(".");
    // The addresses both listeners bind to; empty: every local address (IPv4 and IPv6).
    std::vector<QHostAddress> listen;
    // The peers served; empty: everyone.
    AllowList allow;
    // How long each port stays bound before it listens. The programs wait a second; tests
    // and benchmarks listen at once.
    int bindWaitMs = 0;
};

class KrServer : public QObject {
    Q_OBJECT
public:
    explicit KrServer(KrServerOptions options = {}, QObject* parent = nullptr);
    ~KrServer() override;  // stops

    // Binds `port` (RMs) and `port` + 1 (SYS) on the addresses of the options and listens on
    // them after the options' bind wait (at once for 0). On failure nothing listens, the reason
    // goes to *error (and to logMessage) and false is returned; a failure to listen after the
    // wait is logged as an error and emits listenFailed.
    bool start(quint16 port, QString* error = nullptr);
    // Closes both listeners and every connection, and joins every worker thread.
    void stop();

    bool isListening() const;
    quint16 rmPort() const { return port_; }
    quint16 sysPort() const { return quint16(port_ + 1); }
    // Worker threads still running (RM and SYS connections).
    int connectionCount();
    // Connections that count against `peer`'s places on `channel` (see Admission).
    int countedFrom(Channel channel, const QHostAddress& peer) const {
        return admission_.counted(channel, peer);
    }
    // RM i (1-5) is connected: registered and active.
    std::array<bool, 5> connectedRms() const;

    ServerState& state() { return *state_; }

Q_SIGNALS:
    // Connections, registrations and errors. `error` lines are what a windowed program shows
    // in a message box. Emitted from the thread where the event happened.
    void logMessage(bool error, const QString& text);
    // The ports were bound but could not be listened on after the wait; nothing listens.
    void listenFailed(const QString& why);

private:
    struct Connection {
        QThread* thread;
        Admission::Ticket ticket;
        QString peer;  // "address:port"
    };

    struct Pending {
        BoundSocket socket;
        QHostAddress address;
        quint16 port;
        Channel channel;
    };

    bool bind(const QHostAddress& address, quint16 port, Channel channel, QString* why);
    bool listenOn(Pending& pending, QString* why);
    void beginListening();
    void accept(qintptr descriptor, Channel channel);
    void refuse(qintptr descriptor, Channel channel, const QString& peer, const QString& why);
    void evict(Admission::Ticket ticket, Channel channel, const QString& newcomer,
               const QString& why);
    void logLimited(const QString& line);
    void logUnregistered(bool error, const QString& text);
    void logUnregisteredSummary();
    void logRefusalSummary();
    void reap();
    void log(bool error, const QString& text);

    KrServerOptions options_;
    std::unique_ptr<ServerState> state_;
    SysLog sysLog_;
    std::vector<Pending> bound_;  // bound, waiting for listenTimer_
    QTimer listenTimer_;
    std::vector<std::unique_ptr<QTcpServer>> listeners_;
    Admission admission_;
    RefusalLog refusals_;
    QTimer refusalSummary_;
    // Lines of connections that have not registered, from the session threads.
    std::mutex unregisteredMutex_;
    RefusalLog unregisteredLines_{10, 10000,
                                  QStringLiteral("lines of connections that had not "
                                                 "registered")};
    bool unregisteredSummaryPosted_ = false;  // under unregisteredMutex_
    QTimer unregisteredSummary_;
    std::vector<Connection> connections_;
    std::mutex threadsEnded_;  // see accept()
    quint16 port_ = 0;
};

}  // namespace kr
