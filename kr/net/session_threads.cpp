#include "kr/net/session_threads.h"

#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <cstring>

#include "kr/net/rm_session.h"
#include "kr/net/stream_socket.h"
#include "kr/net/sys_channel.h"
#include "wire/block_framer.h"

namespace kr {
namespace {

constexpr int kSocketBufferBytes = 32768;
// A graceful close waits this long for the peer to take the last bytes.
constexpr int kCloseGraceMs = 5000;

// What the two kinds of connection share: ending the thread when the connection ends, socket
// failures (reported with their error number, then the connection is closed), closing at
// once or after the queued bytes, and the hello timeout.
class ConnectionShell {
public:
    ConnectionShell(StreamSocket& socket, const ThreadSetup& setup, const char* headerError)
        : socket_(socket), setup_(setup), peer_(socket.peerName()), headerError_(headerError) {
        socket_.setEvents({
            .received = [this](const char* data, qsizetype size) { onReceived(data, size); },
            .peerClosed = [this] { onPeerClosed(); },
            .receiveFailed =
                [this](int error) {
                    fail(SocketErrorText(receivingPayload() ? kDataError : headerError_, error));
                },
            .sendFailed = [this](int error) { onSendFailed(error); },
        });
        QObject::connect(&helloTimer_, &QTimer::timeout, [this] {
            if (greeted()) return;
            logUnregistered(true, QStringLiteral("closing connection: no valid hello within %1 ms")
                                      .arg(setup_.limits.helloTimeoutMs));
            closeNow();
        });
        helloTimer_.setSingleShot(true);
        helloTimer_.start(setup_.limits.helloTimeoutMs);
    }
    virtual ~ConnectionShell() = default;

protected:
    virtual bool greeted() const = 0;
    virtual bool receivingPayload() const = 0;
    virtual void onReceived(const char* data, qsizetype size) = 0;
    virtual void onSendFailed(int error) { fail(SocketErrorText(kSendError, error)); }
    // The peer will send no more: the connection ends.
    virtual void onPeerClosed() { QThread::currentThread()->quit(); }

    void log(bool error, const QString& text) const {
        setup_.log(error, QStringLiteral("[%1] %2").arg(peer_, text));
    }
    // A line of a connection that has not registered: rate-limited when a flood comes.
    void logUnregistered(bool error, const QString& text) const {
        const LogFunction& to = setup_.unregisteredLog ? setup_.unregisteredLog : setup_.log;
        to(error, QStringLiteral("[%1] %2").arg(peer_, text));
    }
    // Queues bytes; false when the connection failed, or when the data of earlier writes
    // still waiting to be sent has passed the bound, that is when the peer has stopped
    // reading (one large tick does not count).
    bool write(const QByteArray& bytes) {
        if (socket_.bytesToWrite() > setup_.limits.maxUnsentBytes) {
            abort(QStringLiteral("peer does not read; more than %1 bytes wait to be sent")
                      .arg(setup_.limits.maxUnsentBytes));
            return false;
        }
        return socket_.write(bytes);
    }
    void abort(const QString& why) {
        if (!why.isEmpty()) log(true, QStringLiteral("closing connection: %1").arg(why));
        closeNow();
    }
    // A socket failure: its message as it stands (the text a message box shows), then the
    // connection closes.
    void fail(const QString& message) {
        setup_.log(true, message);
        closeNow();
    }
    void closeGracefully() {
        if (closing_) return;
        closing_ = true;
        socket_.shutdownWhenSent();
        QTimer::singleShot(kCloseGraceMs, &helloTimer_, [this] { closeNow(); });
    }

    StreamSocket& socket_;
    const ThreadSetup& setup_;
    QString peer_;

private:
    void closeNow() {
        socket_.close();
        QThread::currentThread()->quit();
    }

    const char* headerError_;
    QTimer helloTimer_;
    bool closing_ = false;
};

// The Qt side of one RM session: socket bytes and the tick timer in, the session's output
// out. The timer is set after every tick for the moment the next one is due, so that the
// session's period gate never makes it skip a period.
class CRmSocket : public ConnectionShell {
public:
    CRmSocket(StreamSocket& socket, const ThreadSetup& setup)
        : ConnectionShell(socket, setup, kHeaderError),
          session_(*setup.server,
                   RmSession::Io{[this](const QByteArray& bytes) { return write(bytes); },
                                 setup.log, peer_},
                   setup.limits) {
        tickTimer_.setTimerType(Qt::PreciseTimer);
        tickTimer_.setSingleShot(true);
        QObject::connect(&tickTimer_, &QTimer::timeout, [this] {
            const auto untilNext = session_.tick();
            if (!closeIfAsked()) tickTimer_.start(untilNext);
        });
        tickTimer_.start(setup.limits.tickIntervalMs);
        logUnregistered(false, QStringLiteral("RM connection accepted"));
        session_.start();
        closeIfAsked();
    }
    ~CRmSocket() override {
        const bool registered = session_.registered();
        session_.finish();
        if (registered) {
            log(false, QStringLiteral("RM connection closed"));
        } else {
            logUnregistered(false, QStringLiteral("RM connection closed"));
        }
    }

protected:
    bool greeted() const override { return session_.registered(); }
    bool receivingPayload() const override { return session_.receivingPayload(); }
    void onReceived(const char* data, qsizetype size) override {
        session_.receive(data, size);
        reportRegistration();
        closeIfAsked();
    }

private:
    void reportRegistration() {
        if (reported_ || !session_.registered()) return;
        reported_ = true;
        if (setup_.registered) setup_.registered();
    }
    // Closes when the session asks to; returns whether it did.
    bool closeIfAsked() {
        if (!session_.wantsClose()) return false;
        tickTimer_.stop();
        if (session_.closeAtOnce()) {
            abort(QString());  // the session or the writer has said why
        } else {
            closeGracefully();
        }
        return true;
    }

    RmSession session_;
    QTimer tickTimer_;
    bool reported_ = false;
};

// One SYS connection: every complete block is a request, answered 300 ms later with the
// five presence bytes; every event goes to kr_sys.log.
class CSysSocket : public ConnectionShell {
public:
    CSysSocket(StreamSocket& socket, const ThreadSetup& setup)
        : ConnectionShell(socket, setup, kSysHeaderError), framer_(setup.limits.maxBlockPayload) {
        journal("CSysSocket");
    }
    ~CSysSocket() override { journal("~~~~CSysSocket"); }

protected:
    bool greeted() const override { return requested_; }
    bool receivingPayload() const override { return framer_.inPayload(); }
    // The answer's send is not checked: a client gone before its answer is no error.
    void onSendFailed(int) override { QThread::currentThread()->quit(); }

    // A client that half-closes after its requests still gets their answers; the connection
    // ends after the last one.
    void onPeerClosed() override {
        peerClosed_ = true;
        if (pending_ == 0) QThread::currentThread()->quit();
    }

    void onReceived(const char* data, qsizetype size) override {
        journal("OnReceive");
        const bool ok = framer_.feed(data, size);
        while (framer_.hasPayload()) {
            setup_.sysLog->appendData(PayloadText(framer_.takePayload()));
            if (!requested_ && setup_.requested) setup_.requested();
            requested_ = true;
            if (pending_ >= setup_.limits.maxPendingSysAnswers) {
                abort(QStringLiteral("SYS client sends requests faster than they are answered"));
                return;
            }
            ++pending_;
            QTimer::singleShot(setup_.limits.sysAnswerDelayMs, Qt::PreciseTimer, &answerTimer_,
                               [this] { answer(); });
        }
        if (!ok) {
            abort(QStringLiteral("KR [SYS] block header announces %1 bytes (at most %2 allowed)")
                      .arg(framer_.rejectedLength())
                      .arg(setup_.limits.maxBlockPayload));
        }
    }

private:
    void journal(const QByteArray& line) const { setup_.sysLog->append(line); }

    void answer() {
        --pending_;
        if (socket_.isOpen() && socket_.bytesToWrite() > setup_.limits.maxUnsentBytes) {
            abort(QStringLiteral("SYS client does not read its answers"));
            return;
        }
        socket_.write(SysAnswer(setup_.server->stations));
        if (peerClosed_ && pending_ == 0) closeGracefully();
    }

    BlockFramer framer_;
    QObject answerTimer_;  // context of the pending answers: they go with the connection
    bool requested_ = false;
    bool peerClosed_ = false;
    int pending_ = 0;
};

// Runs one connection in the calling worker thread until its event loop ends.
template <typename Shell>
void RunConnection(qintptr descriptor, const ThreadSetup& setup,
                   const std::function<void()>& eventLoop) {
    StreamSocket socket;
    if (!socket.attach(descriptor, kSocketBufferBytes)) {
        setup.log(true, QStringLiteral("cannot take over an accepted connection: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(int(descriptor));
        return;
    }
    {
        Shell shell(socket, setup);
        if (!QThread::currentThread()->isInterruptionRequested()) eventLoop();
    }
    socket.close();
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
