/*
 * Gives tests and the simulator a blocking RM client: each wait spins a local event loop on the
 * socket until news or a deadline. connectTo resets per-connection state and connects.
 * takeAvailable feeds incoming bytes to the framer and drops the connection on an oversized
 * header. The read, wait and silence checks are built from waitForData, which looks at buffered
 * blocks before waiting. QuerySys uses its own short-lived socket with no framing.
 */
#include "rm/rm_client.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "rm/rm_connection.h"
#include "wire/protocol.h"

namespace rm {
namespace {

// Runs a local event loop until `socket` has news or the time is up.
void WaitForNews(QTcpSocket& socket, int timeoutMs) {
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // A negative time is clamped to zero, so the loop quits on its first pass unless a signal
    // comes first.
    QTimer::singleShot(std::max(timeoutMs, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

bool Connect(QTcpSocket& socket, const QString& host, quint16 port, int timeoutMs, QString* error) {
    socket.connectToHost(host, port);
    QDeadlineTimer deadline(timeoutMs);
    // Both the connected and the unconnected state end the wait. Failure turns the state back to
    // unconnected, so a refused connect returns before the deadline.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        WaitForNews(socket, int(deadline.remainingTime()));
    }
    if (socket.state() == QAbstractSocket::ConnectedState) return true;
    if (error) {
        *error = QStringLiteral("cannot connect to %1: %2")
                     .arg(KrAddressText(host, port),
                          deadline.hasExpired() ? QStringLiteral("timed out") : socket.errorString());
    }
    // Leaves the socket unconnected and reusable for the next connectTo.
    socket.abort();
    return false;
}

}  // namespace

RmClient::RmClient() : framer_(kMaxPayload) {}

bool RmClient::connectTo(const QString& host, quint16 port, int timeoutMs, QString* error) {
    // A fresh framer, counter and failure text keep a partial block or error from an earlier
    // connection out of this one.
    framer_ = kr::BlockFramer(kMaxPayload);
    peer_ = KrAddressText(host, port);
    blocksTaken_ = 0;
    failure_.clear();
    return Connect(socket_, host, port, timeoutMs, error);
}

void RmClient::disconnect() {
    socket_.abort();
}

void RmClient::takeAvailable() {
    // feed() returns false when a header announces more than kMaxPayload; any bytes after it
    // cannot be framed.
    if (socket_.bytesAvailable() <= 0 || framer_.feed(socket_.readAll())) return;
    // Nothing after such a header can be framed: the connection is of no more use.
    failure_ = OversizedHeaderText(peer_, framer_.rejectedLength(), kMaxPayload, blocksTaken_ > 0);
    socket_.abort();
}

bool RmClient::waitForData(int timeoutMs) {
    // Buffered bytes are framed before any wait, so a block that has already arrived is returned
    // without blocking.
    takeAvailable();
    if (framer_.hasPayload()) return true;
    if (socket_.state() != QAbstractSocket::ConnectedState) return false;
    WaitForNews(socket_, timeoutMs);
    takeAvailable();
    // A single wait can end on partial data; callers loop on a false result.
    return framer_.hasPayload();
}

std::optional<QByteArray> RmClient::readBlock(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!waitForData(int(deadline.remainingTime()))) {
        // After a disconnect, blocks already buffered are still returned by earlier passes before
        // nullopt.
        if (deadline.hasExpired() || socket_.state() != QAbstractSocket::ConnectedState) {
            return std::nullopt;
        }
    }
    ++blocksTaken_;
    return framer_.takePayload();
}

std::optional<kr::Codogram> RmClient::readCodogram(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // One deadline covers every block read, so skipped text blocks use up the same time.
    while (auto payload = readBlock(int(deadline.remainingTime()))) {
        if (auto c = kr::DecodeCodogramPayload(*payload, kr::kKrDirection)) return c;
    }
    return std::nullopt;
}

bool RmClient::readHello(int timeoutMs) {
    const auto payload = readBlock(timeoutMs);
    // sizeof includes the hello's terminating NUL, so the comparison needs it too.
    return payload && *payload == QByteArray(kr::kKrHello, sizeof kr::kKrHello);
}

bool RmClient::waitForClosed(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (socket_.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        WaitForNews(socket_, int(deadline.remainingTime()));
        // Bytes keep being drained while waiting, and an oversized header here also records
        // failure_.
        takeAvailable();
    }
    return socket_.state() == QAbstractSocket::UnconnectedState;
}

bool RmClient::staysSilent(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // WaitForNews may return on a partial block, so the loop waits again until the time runs
        // out.
        if (waitForData(int(deadline.remainingTime()))) return false;
        if (!isConnected()) return false;
    }
    return true;
}

bool RmClient::sendBytes(const QByteArray& bytes) {
    // write() must accept the whole buffer; flush() then pushes it out without waiting for the
    // event loop.
    if (!isConnected() || socket_.write(bytes) != bytes.size()) return false;
    socket_.flush();
    return true;
}

bool RmClient::sendBlock(const QByteArray& payload) {
    return sendBytes(kr::EncodeBlock(payload));
}

bool RmClient::sendHello(int rm) {
    return sendBlock(kr::MakeRmHello(rm));
}

bool RmClient::sendKeepGoing() {
    return sendBytes(kr::EncodeTextBlock(kr::kKeepGoing));
}

bool RmClient::sendCodogram(const kr::Codogram& c) {
    return sendBytes(kr::EncodeCodogramBlock(c, kr::kRmDirection));
}

bool RmClient::connectAndRegister(const QString& host, quint16 port, int rm, int timeoutMs,
                                  QString* error) {
    if (!connectTo(host, port, timeoutMs, error)) return false;
    const auto hello = readBlock(timeoutMs);
    // Only an exact KR hello yields an answer; a missing block and a wrong block both give
    // nullopt.
    const auto answer = hello ? HelloAnswer(*hello, rm) : std::nullopt;
    if (!answer) {
        if (error) {
            *error = !failure_.isEmpty() ? failure_
                     : hello            ? NotKrHelloText(peer_, *hello)
                                        : QStringLiteral("no KR hello from %1").arg(peer_);
        }
        return false;
    }
    return sendBytes(*answer);
}

std::optional<QByteArray> QuerySys(const QString& host, quint16 port, int timeoutMs,
                                   QString* error) {
    QTcpSocket socket;
    if (!Connect(socket, host, port, timeoutMs, error)) return std::nullopt;
    // The answer is raw bytes without a block header, so the socket is read directly and not
    // framed.
    socket.write(kr::EncodeTextBlock(kr::kSysRequest));
    QDeadlineTimer deadline(timeoutMs);
    while (socket.bytesAvailable() < kr::kSysAnswerBytes &&
           socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        WaitForNews(socket, int(deadline.remainingTime()));
    }
    // Fewer than kSysAnswerBytes counts as no answer, whether time ran out or the peer closed.
    if (socket.bytesAvailable() < kr::kSysAnswerBytes) {
        if (error) *error = QStringLiteral("no answer from the SYS port %1:%2").arg(host).arg(port);
        return std::nullopt;
    }
    return socket.read(kr::kSysAnswerBytes);
}

}  // namespace rm
