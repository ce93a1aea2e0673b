#include "rm/rm_connection.h"

#include "wire/protocol.h"

namespace rm {

std::optional<QByteArray> HelloAnswer(const QByteArray& firstPayload, int rm) {
    if (firstPayload != QByteArray(kr::kKrHello, sizeof kr::kKrHello)) return std::nullopt;
    return kr::EncodeBlock(kr::MakeRmHello(rm));
}

bool ParseKrAddress(const QString& text, QString& host, quint16& port) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    host = colon < 0 ? QStringLiteral("127.0.0.1") : text.left(colon);
    bool ok = false;
    const int value = text.mid(colon + 1).toInt(&ok);
    port = quint16(value);
    return ok && value > 0 && value < 65536 && !host.isEmpty();
}

int ReconnectPauseMs(int failures) {
    constexpr int kFirstPauseMs = 500;
    if (failures <= 0) return kFirstPauseMs;
    if (failures >= 5) return kMaxReconnectPauseMs;
    return std::min(kFirstPauseMs << failures, kMaxReconnectPauseMs);
}

RmConnection::RmConnection(QObject* parent, uint32_t maxPayload)
    : QObject(parent), maxPayload_(maxPayload), framer_(maxPayload) {
    connect(&socket_, &QTcpSocket::readyRead, this, &RmConnection::onReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        fail(QStringLiteral("KR at %1:%2 closed the connection").arg(host_).arg(port_));
    });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        if (socket_.state() == QAbstractSocket::ConnectedState) return;  // disconnected() follows
        fail(QStringLiteral("cannot connect to %1:%2: %3")
                 .arg(host_)
                 .arg(port_)
                 .arg(socket_.errorString()));
    });
}

RmConnection::~RmConnection() {
    QObject::disconnect(&socket_, nullptr, this, nullptr);
    socket_.abort();
}

void RmConnection::open(const QString& host, quint16 port, int rm) {
    close();
    host_ = host;
    port_ = port;
    rm_ = rm;
    socket_.connectToHost(host, port);
}

void RmConnection::close() {
    failing_ = true;  // what abort() signals is not news to the caller
    socket_.abort();
    failing_ = false;
    framer_ = kr::BlockFramer(maxPayload_);
    helloSeen_ = registered_ = false;
}

void RmConnection::fail(const QString& reason) {
    if (failing_) return;
    failing_ = true;
    socket_.abort();
    failing_ = false;
    framer_ = kr::BlockFramer(maxPayload_);
    helloSeen_ = registered_ = false;
    Q_EMIT closed(reason);
}

void RmConnection::onReadyRead() {
    if (!framer_.feed(socket_.readAll())) {
        return fail(QStringLiteral("KR sent a block header of %1 bytes; closed")
                        .arg(framer_.rejectedLength()));
    }
    while (framer_.hasPayload() && isConnected()) {
        const QByteArray payload = framer_.takePayload();
        if (!helloSeen_) {
            helloSeen_ = true;
            const auto answer = HelloAnswer(payload, rm_);
            if (!answer) return fail(QStringLiteral("%1:%2 did not greet as KR").arg(host_).arg(port_));
            sendBytes(*answer);
            registered_ = true;
            Q_EMIT registered();
            continue;
        }
        Q_EMIT payloadReceived(payload);
    }
}

bool RmConnection::sendBytes(const QByteArray& bytes) {
    return isConnected() && socket_.write(bytes) == bytes.size();
}

bool RmConnection::sendCodogram(const kr::Codogram& c) {
    return sendBytes(kr::EncodeCodogramBlock(c, kr::kRmDirection));
}

bool RmConnection::sendKeepGoing() {
    return sendBytes(kr::EncodeTextBlock(kr::kKeepGoing));
}

}  // namespace rm
