#include "kr/net/session_threads.h"

#include <QTcpSocket>
#include <QTimer>

#include "kr/net/block_framer.h"
#include "kr/net/rm_session.h"
#include "kr/net/sys_channel.h"

namespace kr {
namespace {

constexpr int kSocketBufferBytes = 32768;
// A graceful close waits this long for the peer to take the last bytes.
constexpr int kCloseGraceMs = 5000;

QString PeerName(const QTcpSocket& socket) {
    QHostAddress address = socket.peerAddress();
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) address = QHostAddress(v4);
    return QStringLiteral("%1:%2").arg(address.toString()).arg(socket.peerPort());
}

bool AttachSocket(QTcpSocket& socket, qintptr descriptor, const LogFunction& log) {
    if (!socket.setSocketDescriptor(descriptor)) {
        log(true, QStringLiteral("cannot take over an accepted connection: %1")
                      .arg(socket.errorString()));
        return false;
    }
    socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferBytes);
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferBytes);
    return true;
}

// What the two kinds of connection share: ending the thread when the socket closes, socket
// errors, closing at once or after the queued bytes, and the hello timeout.
class ConnectionShell {
public:
    ConnectionShell(QTcpSocket& socket, const ThreadSetup& setup)
        : socket_(socket), setup_(setup), peer_(PeerName(socket)) {
        QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_,
                         [] { QThread::currentThread()->quit(); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                         [this](QAbstractSocket::SocketError error) { onError(error); });
        QObject::connect(&helloTimer_, &QTimer::timeout, &socket_, [this] {
            if (!greeted())
                abort(QStringLiteral("no valid hello within %1 ms")
                          .arg(setup_.limits.helloTimeoutMs));
        });
        helloTimer_.setSingleShot(true);
        helloTimer_.start(setup_.limits.helloTimeoutMs);
    }
    virtual ~ConnectionShell() = default;

protected:
    virtual bool greeted() const = 0;

    void log(bool error, const QString& text) const {
        setup_.log(error, QStringLiteral("[%1] %2").arg(peer_, text));
    }
    // Queues bytes; false when the data of earlier writes still waiting to be sent has passed
    // the bound, that is when the peer has stopped reading (one large tick does not count).
    bool write(const QByteArray& bytes) {
        const bool behind = socket_.bytesToWrite() > setup_.limits.maxUnsentBytes;
        if (!behind) socket_.write(bytes);
        return !behind;
    }
    void abort(const QString& why) {
        if (!why.isEmpty()) log(true, QStringLiteral("closing connection: %1").arg(why));
        socket_.abort();
        QThread::currentThread()->quit();
    }
    void closeGracefully() {
        if (closing_) return;
        closing_ = true;
        socket_.disconnectFromHost();
        if (socket_.state() == QAbstractSocket::UnconnectedState) {
            QThread::currentThread()->quit();
            return;
        }
        QTimer::singleShot(kCloseGraceMs, &socket_, [this] { abort(QString()); });
    }

    QTcpSocket& socket_;
    const ThreadSetup& setup_;
    QString peer_;

private:
    void onError(QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) return;  // disconnected follows
        abort(QStringLiteral("KR socket error while retrieving data\nGetLastError:%1 (%2)")
                  .arg(int(error))
                  .arg(socket_.errorString()));
    }

    QTimer helloTimer_;
    bool closing_ = false;
};

// The Qt side of one RM session: socket bytes and the tick timer in, the session's output
// out.
class CRmSocket : public ConnectionShell {
public:
    CRmSocket(QTcpSocket& socket, const ThreadSetup& setup)
        : ConnectionShell(socket, setup),
          session_(*setup.server,
                   RmSession::Io{[this](const QByteArray& bytes) { return write(bytes); },
                                 setup.log, peer_},
                   setup.limits) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
            session_.receive(socket_.readAll());
            reportRegistration();
            closeIfAsked();
        });
        tickTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tickTimer_, &QTimer::timeout, &socket_, [this] {
            session_.tick();
            closeIfAsked();
        });
        tickTimer_.start(setup.limits.tickIntervalMs);
        log(false, QStringLiteral("RM connection accepted"));
        session_.start();
        closeIfAsked();
    }
    ~CRmSocket() override {
        session_.finish();
        log(false, QStringLiteral("RM connection closed"));
    }

protected:
    bool greeted() const override { return session_.registered(); }

private:
    void reportRegistration() {
        if (reported_ || !session_.registered()) return;
        reported_ = true;
        if (setup_.registered) setup_.registered();
    }
    void closeIfAsked() {
        if (!session_.wantsClose()) return;
        tickTimer_.stop();
        if (session_.closeAtOnce()) {
            abort(QString());  // the session has logged why
        } else {
            closeGracefully();
        }
    }

    RmSession session_;
    QTimer tickTimer_;
    bool reported_ = false;
};

// One SYS connection: every complete block is a request, answered 300 ms later with the
// five presence bytes; every event goes to kr_sys.log.
class CSysSocket : public ConnectionShell {
public:
    CSysSocket(QTcpSocket& socket, const ThreadSetup& setup)
        : ConnectionShell(socket, setup), framer_(setup.limits.maxBlockPayload) {
        journal("CSysSocket");
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { onReceive(); });
    }
    ~CSysSocket() override { journal("~~~~CSysSocket"); }

protected:
    bool greeted() const override { return requested_; }

private:
    void journal(const QByteArray& line) const { AppendSysLog(setup_.workDir, line); }

    void onReceive() {
        journal("OnReceive");
        const bool ok = framer_.feed(socket_.readAll());
        while (framer_.hasPayload()) {
            journal("Data:::: " + PayloadText(framer_.takePayload()));
            requested_ = true;
            if (pending_ >= setup_.limits.maxPendingSysAnswers) {
                abort(QStringLiteral("SYS client sends requests faster than they are answered"));
                return;
            }
            ++pending_;
            QTimer::singleShot(setup_.limits.sysAnswerDelayMs, Qt::PreciseTimer, &socket_,
                               [this] { answer(); });
        }
        if (!ok) {
            abort(QStringLiteral("KR [SYS] block header announces %1 bytes (at most %2 allowed)")
                      .arg(framer_.rejectedLength())
                      .arg(setup_.limits.maxBlockPayload));
        }
    }

    void answer() {
        --pending_;
        if (!write(SysAnswer(setup_.server->stations))) {
            abort(QStringLiteral("SYS client does not read its answers"));
        }
    }

    BlockFramer framer_;
    bool requested_ = false;
    int pending_ = 0;
};

// Runs one connection in the calling worker thread until its event loop ends.
template <typename Shell>
void RunConnection(qintptr descriptor, const ThreadSetup& setup,
                   const std::function<void()>& eventLoop) {
    QTcpSocket socket;
    if (!AttachSocket(socket, descriptor, setup.log)) return;
    {
        Shell shell(socket, setup);
        if (!QThread::currentThread()->isInterruptionRequested()) eventLoop();
    }
    socket.abort();
}

}  // namespace

CKRThread::CKRThread(qintptr descriptor, ThreadSetup setup, QObject* parent)
    : QThread(parent), descriptor_(descriptor), setup_(std::move(setup)) {}

void CKRThread::run() {
    RunConnection<CRmSocket>(descriptor_, setup_, [this] { exec(); });
}

CSysThread::CSysThread(qintptr descriptor, ThreadSetup setup, QObject* parent)
    : QThread(parent), descriptor_(descriptor), setup_(std::move(setup)) {}

void CSysThread::run() {
    RunConnection<CSysSocket>(descriptor_, setup_, [this] { exec(); });
}

}  // namespace kr
