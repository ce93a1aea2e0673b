// An RM workstation's connection to KR's RM port, event driven: connects, answers KR's hello
// with the RM hello as RM n (the one registration of every RM program), then hands over
// every block as it comes and sends codograms, "Oh, keep going!" or any bytes. KR answers a
// hello for a number in use with silence and closes the connection at the next block, so
// the registration counts only once KR has sent something after the hello (the SYNC line
// that answers the settings, or a codogram). A connect, a hello or an answer to the
// registration that takes longer than 5 s is given up, and a peer whose first bytes are not
// KR's hello is named as no KR. Lives
// in the thread that made it; nothing in it waits. rm-scope (through RmLink) and kr-load's
// well-behaved RMs use it; RmClient (rm_client.h) is the blocking counterpart for rm-sim
// and the tests.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <optional>

#include "wire/block_framer.h"
#include "wire/codogram.h"

namespace rm {

// What an RM answers to KR's first block: the RM hello block as RM `rm` when the block is
// exactly "KR protocol 1.2, hello!\n" with its NUL; nothing for anything else.
std::optional<QByteArray> HelloAnswer(const QByteArray& firstPayload, int rm);

// Why a peer is not taken for KR, for the operator; the one check of rm-scope and rm-sim.
// A header announcing more than `limit` bytes: before KR's hello the peer is no KR (its
// first four bytes shown when they are text, "HTTP" say), after it a faulty KR.
QString OversizedHeaderText(const QString& peer, uint32_t length, uint32_t limit,
                            bool helloSeen);
// A first block that is not KR's hello.
QString NotKrHelloText(const QString& peer, const QByteArray& firstPayload);

// "HOST:PORT", "[IPv6]:PORT" or a bare "PORT" (127.0.0.1), as every RM program takes KR's
// address; false for anything else (no port 1-65535, no host, an IPv6 address without its
// brackets).
bool ParseKrAddress(const QString& text, QString& host, quint16& port);
// The address as ParseKrAddress reads it: an IPv6 host in brackets.
QString KrAddressText(const QString& host, quint16 port);

// The pause before the next attempt after `failures` attempts in a row that did not reach a
// registered connection: 0.5 s, doubling, at most 8 s. When KR refused the RM number, five
// attempts are made in the first 12 s (at 0, 0.5, 1.5, 3.5 and 7.5 s), then one every 30 s.
int ReconnectPauseMs(int failures, bool refused = false);
inline constexpr int kMaxReconnectPauseMs = 8000;
inline constexpr int kRefusedRetryMs = 30000;

// How long a connect, then KR's hello, then its answer to the RM hello may take.
inline constexpr int kConnectTimeoutMs = 5000;
inline constexpr int kHelloTimeoutMs = 5000;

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

    // Shorter waits for the tests.
    void setTimeouts(int connectMs, int helloMs);

    // Why the last connection ended, for the owner's choice of the next attempt.
    enum class Cause { Unreachable, TimedOut, NotKr, Refused, Lost };
    Cause lastCause() const { return cause_; }

    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // The RM hello went out and no answer has come yet.
    bool isRegistering() const { return helloSent_ && !registered_; }
    bool isRegistered() const { return registered_; }
    int rm() const { return rm_; }
    // HOST:PORT as the messages name it.
    QString peer() const { return KrAddressText(host_, port_); }

    bool sendBytes(const QByteArray& bytes);
    bool sendCodogram(const kr::Codogram& c);
    bool sendKeepGoing();

    QTcpSocket& socket() { return socket_; }

Q_SIGNALS:
    // KR's hello came and the RM hello went out: the settings follow now, and KR's answer
    // to them tells whether the number was free.
    void helloSent();
    // KR sent its first block after the hello: the number is this RM's. That block follows
    // as payloadReceived().
    void registered();
    // Every block after KR's hello, in order.
    void payloadReceived(const QByteArray& payload);
    // The connection ended or could not be made; `reason` says why, for the operator.
    void closed(const QString& reason);

private:
    void onReadyRead();
    void onTimeout();
    void fail(const QString& reason, Cause cause);
    void reset();

    QTcpSocket socket_;
    QTimer deadline_;  // the connect, then KR's hello, then its answer to the registration
    int connectTimeoutMs_ = kConnectTimeoutMs;
    int helloTimeoutMs_ = kHelloTimeoutMs;
    Cause cause_ = Cause::Lost;
    uint32_t maxPayload_;
    kr::BlockFramer framer_;
    QString host_;
    quint16 port_ = 0;
    int rm_ = 0;
    bool helloSeen_ = false;
    bool helloSent_ = false;
    bool registered_ = false;
    bool failing_ = false;
};

}  // namespace rm
