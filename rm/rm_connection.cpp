/*
 * Turns KR's handshake into text and decisions: the hello answer, messages for peers that are not
 * KR, address parsing and printing, and the reconnect backoff. RmConnection is a signal-driven
 * state machine. open starts one deadline for the connect, connected restarts it for the hello,
 * and the first block must be KR's hello. The RM hello then goes out, and the next block that is
 * not a rejection marks the connection registered. Every end goes through fail(), which the
 * failing_ flag guards against the re-entrant signals that abort() raises.
 */
#include "rm/rm_connection.h"

#include "rm/decoder.h"
#include "wire/protocol.h"

namespace rm {

std::optional<QByteArray> HelloAnswer(const QByteArray& firstPayload, int rm) {
    // The expected bytes include the hello's trailing NUL, so a hello without it is refused.
    if (firstPayload != QByteArray(kr::kKrHello, sizeof kr::kKrHello)) return std::nullopt;
    return kr::EncodeBlock(kr::MakeRmHello(rm));
}

QString OversizedHeaderText(const QString& peer, uint32_t length, uint32_t limit,
                            bool helloSeen) {
    if (helloSeen) {
        return QStringLiteral("KR at %1 sent a block header of %2 bytes (at most %3); closed")
            .arg(peer)
            .arg(length)
            .arg(limit);
    }
    QByteArray first;
    bool text = true;
    // Rebuilds the header bytes from the length, lowest byte first, to show what the peer actually
    // sent.
    for (int i = 0; i < kr::kBlockHeaderBytes; ++i) {
        const char ch = char((length >> (8 * i)) & 0xFF);
        // A byte counts as text only from 0x20 through 0x7E; a single other byte switches to the
        // numeric message.
        text = text && ch >= 0x20 && ch < 0x7F;
        first.append(ch);
    }
    if (text) return QStringLiteral("not a KR server: %1 began with \"%2\"").arg(peer, Escape(first));
    return QStringLiteral("not a KR server: %1 began with a block header of %2 bytes")
        .arg(peer)
        .arg(length);
}

QString NotKrHelloText(const QString& peer, const QByteArray& firstPayload) {
    constexpr int kShown = 40;
    // At most 40 bytes are shown, escaped; "..." marks a longer block.
    QString shown = Escape(firstPayload.left(kShown));
    if (firstPayload.size() > kShown) shown += QStringLiteral("...");
    return QStringLiteral("not a KR server: %1 greeted with \"%2\"").arg(peer, shown);
}

bool ParseKrAddress(const QString& text, QString& host, quint16& port) {
    // A bare port keeps this host.
    host = QStringLiteral("127.0.0.1");
    QString portText = text;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        // A ':' must follow ']' directly. "[::1]:4000" gives host "::1" and port 4000; "[::1]4000"
        // fails.
        if (close < 0 || text.mid(close + 1, 1) != QStringLiteral(":")) return false;
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else if (const qsizetype colon = text.lastIndexOf(u':'); colon >= 0) {
        host = text.left(colon);
        portText = text.mid(colon + 1);
        // Splitting "::1:4000" at its last colon leaves "::1", which still holds a colon, so it is
        // refused.
        if (host.contains(u':')) return false;  // an IPv6 address needs its brackets
    }
    bool ok = false;
    const int value = portText.toInt(&ok);
    // The port is written even on failure, so callers must check the return value.
    port = quint16(value);
    // An empty host such as ":80" or "[]:80" fails here.
    return ok && value > 0 && value < 65536 && !host.isEmpty();
}

QString KrAddressText(const QString& host, quint16 port) {
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return shown + u':' + QString::number(port);
}

int ReconnectPauseMs(int failures, bool refused) {
    constexpr int kFirstPauseMs = 500;
    constexpr int kRefusedTries = 5;
    // Refused attempts run on the normal pauses for failures 0 to 3 (0.5, 1, 2, 4 s), then wait 30
    // s.
    if (refused && failures >= kRefusedTries - 1) return kRefusedRetryMs;
    if (failures <= 0) return kFirstPauseMs;
    // Capping here keeps large failure counts from being used as a shift amount.
    if (failures >= 5) return kMaxReconnectPauseMs;
    // Failures 1 to 4 give 1000, 2000, 4000 and 8000 ms.
    return std::min(kFirstPauseMs << failures, kMaxReconnectPauseMs);
}

RmConnection::RmConnection(QObject* parent, uint32_t maxPayload)
    : QObject(parent), maxPayload_(maxPayload), framer_(maxPayload) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &RmConnection::onTimeout);
    // Once connected, the same timer starts timing the wait for KR's hello.
    connect(&socket_, &QTcpSocket::connected, this, [this] { deadline_.start(helloTimeoutMs_); });
    connect(&socket_, &QTcpSocket::readyRead, this, &RmConnection::onReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        // KR closing during registration means the RM number is taken, so the cause is Refused and
        // not Lost.
        if (isRegistering()) {
            return fail(QStringLiteral("RM %1 is in use at %2").arg(rm_).arg(peer()), Cause::Refused);
        }
        fail(QStringLiteral("KR at %1 closed the connection").arg(peer()), Cause::Lost);
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        // Errors on a live connection end in disconnected(), which reports them, so they are not
        // reported twice.
        if (socket_.state() == QAbstractSocket::ConnectedState) return;  // disconnected() follows
        fail(QStringLiteral("cannot connect to %1: %2").arg(peer(), socket_.errorString()),
             Cause::Unreachable);
    });
}

RmConnection::~RmConnection() {
    // Cutting the signals first keeps abort() from calling slots of an owner that may already be
    // destroyed.
    QObject::disconnect(&socket_, nullptr, this, nullptr);
    socket_.abort();
}

void RmConnection::setTimeouts(int connectMs, int helloMs) {
    connectTimeoutMs_ = connectMs;
    helloTimeoutMs_ = helloMs;
}

void RmConnection::open(const QString& host, quint16 port, int rm) {
    close();
    host_ = host;
    port_ = port;
    rm_ = rm;
    // The deadline starts before connectToHost, so it covers the whole connect.
    deadline_.start(connectTimeoutMs_);
    socket_.connectToHost(host, port);
}

void RmConnection::close() {
    // abort() may emit disconnected() synchronously; with failing_ set, the fail() it reaches
    // returns at once.
    failing_ = true;  // what abort() signals is not news to the caller
    socket_.abort();
    failing_ = false;
    reset();
}

void RmConnection::reset() {
    deadline_.stop();
    // A fresh framer discards any partial block from the old connection.
    framer_ = kr::BlockFramer(maxPayload_);
    helloSeen_ = helloSent_ = registered_ = false;
}

void RmConnection::fail(const QString& reason, Cause cause) {
    if (failing_) return;
    // The flag makes a fail() reached from abort()'s signals a no-op, so closed() is emitted once.
    failing_ = true;
    socket_.abort();
    failing_ = false;
    reset();
    // The cause is stored before closed() is emitted, so slots can read lastCause(), as RmLink
    // does.
    cause_ = cause;
    Q_EMIT closed(reason);
}

void RmConnection::onTimeout() {
    // The phase is read from state: the hello sent, then the connection up, and otherwise the
    // hello still awaited.
    if (isRegistering()) {
        return fail(QStringLiteral("KR at %1 did not answer the registration as RM %2 within %3 s")
                        .arg(peer())
                        .arg(rm_)
                        .arg(helloTimeoutMs_ / 1000.0),
                    Cause::TimedOut);
    }
    if (!isConnected()) {
        return fail(QStringLiteral("no connection to %1 within %2 s")
                        .arg(peer())
                        .arg(connectTimeoutMs_ / 1000.0),
                    Cause::TimedOut);
    }
    fail(QStringLiteral("%1 accepted the connection but sent no KR hello within %2 s (KR's SYS "
                        "port is the RM port + 1)")
             .arg(peer())
             .arg(helloTimeoutMs_ / 1000.0),
         Cause::TimedOut);
}

void RmConnection::onReadyRead() {
    if (!framer_.feed(socket_.readAll())) {
        return fail(OversizedHeaderText(peer(), framer_.rejectedLength(), maxPayload_, helloSeen_),
                    helloSeen_ ? Cause::Lost : Cause::NotKr);
    }
    // Slots of the signals below may close the connection, so each pass checks that it is still
    // open.
    while (framer_.hasPayload() && isConnected()) {
        const QByteArray payload = framer_.takePayload();
        if (!helloSeen_) {
            // Set even for a wrong first block, which fails at once.
            helloSeen_ = true;
            const auto answer = HelloAnswer(payload, rm_);
            if (!answer) return fail(NotKrHelloText(peer(), payload), Cause::NotKr);
            sendBytes(*answer);
            helloSent_ = true;
            deadline_.start(helloTimeoutMs_);  // for KR's answer
            Q_EMIT helloSent();
            continue;
        }
        if (isRegistering()) {
            // KR's rejection of a second hello: the number was taken, the close follows.
            if (payload == QByteArray(kr::kRejection, sizeof kr::kRejection)) continue;
            registered_ = true;
            deadline_.stop();
            // registered() is emitted before the same block goes out as payloadReceived(), as the
            // header promises.
            Q_EMIT registered();
            if (!isConnected()) return;
        }
        Q_EMIT payloadReceived(payload);
    }
}

bool RmConnection::sendBytes(const QByteArray& bytes) {
    // Unlike RmClient there is no flush; the event loop writes the buffer.
    return isConnected() && socket_.write(bytes) == bytes.size();
}

bool RmConnection::sendCodogram(const kr::Codogram& c) {
    return sendBytes(kr::EncodeCodogramBlock(c, kr::kRmDirection));
}

bool RmConnection::sendKeepGoing() {
    return sendBytes(kr::EncodeTextBlock(kr::kKeepGoing));
}

}  // namespace rm
