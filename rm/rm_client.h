// The blocking side of an RM's connection, for rm-sim and the end-to-end tests: connect, read
// the hello, register as RM n (with the same hello answer as RmConnection), send settings,
// commands, "Oh, keep going!" or any bytes, and receive complete blocks when asked; the
// socket stays reachable for tests of raw bytes. The waits run a local event loop, so a
// server living in the same thread keeps working meanwhile. Use from one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <array>
#include <optional>

#include "wire/block_framer.h"
#include "wire/codogram.h"

namespace rm {

class RmClient {
public:
    RmClient();

    bool connectTo(const QString& host, quint16 port, int timeoutMs = 3000,
                   QString* error = nullptr);
    void disconnect();
    bool isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

    // The next complete block's payload; nullopt when none came within the time (or the
    // connection closed first).
    std::optional<QByteArray> readBlock(int timeoutMs = 3000);
    // The next codogram block; text blocks in between are skipped.
    std::optional<kr::Codogram> readCodogram(int timeoutMs = 3000);
    // Reads the KR hello; true when it is exactly "KR protocol 1.2, hello!\n" with its NUL.
    bool readHello(int timeoutMs = 3000);
    // Waits until the server closes the connection; true when it did.
    bool waitForClosed(int timeoutMs = 3000);
    // Receives nothing for the time; true when no block arrived and the connection stayed.
    bool staysSilent(int ms);

    bool sendBytes(const QByteArray& bytes);
    bool sendBlock(const QByteArray& payload);
    bool sendHello(int rm);
    bool sendKeepGoing();
    bool sendCodogram(const kr::Codogram& c);
    // Connect, read the hello and answer it as RM `rm`.
    bool connectAndRegister(const QString& host, quint16 port, int rm, int timeoutMs = 3000,
                            QString* error = nullptr);

    QTcpSocket& socket() { return socket_; }
    // Why the connection was dropped on this side (a block header beyond the limit, with
    // OversizedHeaderText's words); empty otherwise.
    const QString& failure() const { return failure_; }
    // The limit on a block's payload: larger than KR's, as this is a diagnostic tool.
    static constexpr uint32_t kMaxPayload = 1 << 20;

private:
    bool waitForData(int timeoutMs);
    void takeAvailable();

    QTcpSocket socket_;
    kr::BlockFramer framer_;
    QString peer_;
    qint64 blocksTaken_ = 0;
    QString failure_;
};

// Asks the SYS port which RMs are connected: sends the request block and reads the five
// raw answer bytes. nullopt (and the reason) on failure or timeout.
std::optional<QByteArray> QuerySys(const QString& host, quint16 port, int timeoutMs = 3000,
                                   QString* error = nullptr);

}  // namespace rm
