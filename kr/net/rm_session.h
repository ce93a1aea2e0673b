// The protocol of one RM connection, without a socket: hello, registration, received
// payloads, the periodic Tick and the clean-up when the connection ends. The Qt shell
// (CRmSocket) feeds it bytes and timer ticks and writes out what it produces.
//
// Threads: every method runs on the session's own thread. The session lock is re-entrant and
// guards the settings; shared lists are taken in the order session, incoming, outgoing,
// then the model's, map and test lists.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "kr/model/server_state.h"
#include "wire/block_framer.h"
#include "wire/session_limits.h"

namespace kr {

class RmSession {
public:
    using TickClock = std::chrono::steady_clock;

    struct Io {
        // Queues bytes on the connection; false when they cannot be sent (the connection
        // failed or the peer has fallen too far behind; the writer has said why).
        std::function<bool(const QByteArray& bytes)> write;
        // A log line; error lines are the ones a windowed program shows in a message box.
        std::function<void(bool error, const QString& text)> log;
        QString peer;  // "address:port", for log lines
    };

    RmSession(ServerState& server, Io io, SessionLimits limits = {});
    ~RmSession();

    // Sends the hello; called once when the connection is attached.
    void start();
    // Feeds received bytes and handles every complete payload.
    void receive(const char* data, qsizetype size);
    void receive(const QByteArray& bytes) { receive(bytes.constData(), bytes.size()); }
    // One tick, at most one per period (limits.tickIntervalMs) since the last that ran:
    // interpret this RM's codograms; then, while the RM is active, the model's steps, texts
    // and markers by mode, the map and test codograms, and this RM's records of
    // OutgoingQueue. An inactive RM is sent nothing: its answers wait in the queue (bounded
    // like every record for an RM that is not connected) and a SYNC owed to it is sent,
    // fresh, on its first active tick. Returns the time until the next tick is due.
    std::chrono::milliseconds tick(TickClock::time_point now = TickClock::now());
    // Drops this RM's records from both lists and withdraws its presence. Idempotent.
    void finish();

    // The connection is to be closed: gracefully (after what was queued) or at once.
    bool wantsClose() const { return close_ != Close::None; }
    bool closeAtOnce() const { return close_ == Close::Abort; }

    bool registered() const { return registered_; }
    // A block's payload is partly received (a receive failing now fails on data).
    bool receivingPayload() const { return framer_.inPayload(); }
    int rmNumber() const { return rmNumber_; }
    std::recursive_mutex& lock() { return lock_; }
    // The settings that this RM's codograms change; hold lock() while using them.
    SessionSettings& settings() { return settings_; }

private:
    enum class Close { None, Graceful, Abort };

    void handlePayload(const QByteArray& payload);
    void handleHello(const QByteArray& payload);
    void interpretIncoming(TickContext& ctx);
    bool interpretWhileInactive();
    void queueMap();
    void queueTextsAndMarkers(int mode);
    void sendTestCodograms();
    void flushOutgoing();
    void dropUndeliverable();
    void send(const QByteArray& bytes) { out_.append(bytes); }
    void writeOut();
    void closeWith(Close how, bool error, const QString& why);
    void log(bool error, const QString& text) const;

    ServerState& server_;
    Io io_;
    SessionLimits limits_;
    std::recursive_mutex lock_;
    SessionSettings settings_;
    BlockFramer framer_;
    std::shared_ptr<RmPresence> presence_ = std::make_shared<RmPresence>();
    QByteArray out_;
    Close close_ = Close::None;
    bool started_ = false;
    bool registered_ = false;
    bool goOn_ = true;
    bool finished_ = false;
    int rmNumber_ = -1;
    bool syncOwed_ = false;
    int pendingIncoming_ = 0;
    TickClock::time_point lastTick_;
};

// The sweep angle at a clock value: 36 degrees a second, 0 to 359.
int SweepAngle(qint64 clockMs);

}  // namespace kr
