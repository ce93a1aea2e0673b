// An RM workstation's connection to KR's RM port, event driven: connects, answers KR's hello
// with the RM hello as RM n (the one registration of every RM program), then hands over
// every block as it comes and sends codograms, "Oh, keep going!" or any bytes. Lives in the
// thread that made it; nothing in it waits. rm-scope and kr-load's well-behaved RMs use it;
// RmClient (rm_client.h) is the blocking counterpart for rm-sim and the tests.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <optional>

#include "wire/block_framer.h"
#include "wire/codogram.h"

namespace rm {

// What an RM answers to KR's first block: the RM hello block as RM `rm` when the block is
// exactly "KR protocol 1.2, hello!\n" with its NUL; nothing for anything else.
std::optional<QByteArray> HelloAnswer(const QByteArray& firstPayload, int rm);

// "HOST:PORT" or a bare "PORT" (127.0.0.1), as every RM program takes KR's address; false
// for anything else (no port 1-65535, no host).
bool ParseKrAddress(const QString& text, QString& host, quint16& port);

// The pause before the next attempt after `failures` attempts in a row that did not reach a
// registered connection: 0.5 s, doubling, at most 8 s.
int ReconnectPauseMs(int failures);
inline constexpr int kMaxReconnectPauseMs = 8000;

class RmConnection : public QObject {
    Q_OBJECT
public:
    // Blocks announcing more than `maxPayload` bytes close the connection.
    explicit RmConnection(QObject* parent = nullptr, uint32_t maxPayload = kr::kMaxBlockPayload);
    // Drops the connection without signals: its owner may be half gone already.
    ~RmConnection() override;

    // Connects to host:port and registers as RM `rm` (1-5; another digit is sent as given
    // and KR leaves such a connection unregistered and silent). An open connection is
    // dropped first, without a closed() signal.
    void open(const QString& host, quint16 port, int rm);
    // Drops the connection; no closed() signal follows.
    void close();

    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool isRegistered() const { return registered_; }
    int rm() const { return rm_; }

    bool sendBytes(const QByteArray& bytes);
    bool sendCodogram(const kr::Codogram& c);
    bool sendKeepGoing();

    QTcpSocket& socket() { return socket_; }

Q_SIGNALS:
    // The RM hello went out in answer to KR's.
    void registered();
    // Every block after KR's hello, in order.
    void payloadReceived(const QByteArray& payload);
    // The connection ended or could not be made; `reason` says why, for the operator.
    void closed(const QString& reason);

private:
    void onReadyRead();
    void fail(const QString& reason);

    QTcpSocket socket_;
    uint32_t maxPayload_;
    kr::BlockFramer framer_;
    QString host_;
    quint16 port_ = 0;
    int rm_ = 0;
    bool helloSeen_ = false;
    bool registered_ = false;
    bool failing_ = false;
};

}  // namespace rm
