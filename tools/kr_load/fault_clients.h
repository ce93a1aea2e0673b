// The misbehaving and short-lived clients of the load run, each a small event-driven state
// machine on 127.0.0.1 with a time limit: connection churn, garbage, oversized headers, a
// header split over seconds, idle connections, a client that never reads and a codogram
// flood. Each one decides whether the server treated it as it should. Live in the tool's
// thread.
#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "tools/kr_load/traffic.h"
#include "wire/block_framer.h"

namespace krload {

enum class Port { Rm, Sys };

class FaultClient : public QObject {
    Q_OBJECT
public:
    FaultClient(quint16 rmPort, Port port, Traffic& traffic, QObject* parent = nullptr);

    void start();
    // The run is over: a client still within its time limit ends unjudged.
    void stop();

    bool passed() const { return passed_; }
    bool failed() const { return finished_ && !passed_ && !unfinished_; }
    bool unfinished() const { return unfinished_; }
    bool closedByServer() const { return closedByServer_; }

Q_SIGNALS:
    void finished();

protected:
    virtual void connected() = 0;
    virtual void bytesArrived(const QByteArray&) {}
    // The server closed or reset the connection; by default that is what was wanted.
    virtual void serverClosed() { end(true); }
    // The time limit passed; by default a failure.
    virtual void timedOut() { end(false); }

    void write(const QByteArray& bytes, int blocks = 0, int codograms = 0);
    void end(bool passed);
    // Calls `f` after `ms` unless the client has ended by then.
    void after(int ms, const std::function<void()>& f);
    void setTimeLimit(int ms) { limitMs_ = ms; }
    qint64 ageMs() const;

    QTcpSocket socket_;
    Traffic& traffic_;
    Port port_;

private:
    void onGone();

    quint16 rmPort_;
    int limitMs_ = 10000;
    QTimer limit_;
    bool finished_ = false;
    bool passed_ = false;
    bool unfinished_ = false;
    bool closedByServer_ = false;
    qint64 startMs_ = 0;
};

// Connects and drops: variant 0 drops an RM connection at once, 1 reads the hello and
// answers it with an RM number that has no place, 2 drops a SYS connection at once, 3 asks
// the SYS port and checks its five-byte answer.
class ChurnClient : public FaultClient {
public:
    ChurnClient(quint16 rmPort, int variant, Traffic& traffic, QObject* parent = nullptr);

protected:
    void connected() override;
    void bytesArrived(const QByteArray& bytes) override;
    void serverClosed() override { end(false); }

private:
    int variant_;
    QByteArray received_;
};

// 64 KiB of random bytes, or (structured, RM port) a proper header with a random payload.
// The server is to close the connection.
class GarbageClient : public FaultClient {
public:
    GarbageClient(quint16 rmPort, Port port, bool structured, Traffic& traffic,
                  QObject* parent = nullptr);

protected:
    void connected() override;

private:
    bool structured_;
};

// A header announcing `length` bytes, beyond what any block may hold: to be closed.
class OversizedClient : public FaultClient {
public:
    OversizedClient(quint16 rmPort, Port port, quint32 length, Traffic& traffic,
                    QObject* parent = nullptr);

protected:
    void connected() override;

private:
    quint32 length_;
};

// Sends a block whose header arrives one byte every `stepMs`: on the RM port an invalid
// first block, which must be rejected; on the SYS port a request, which must be answered.
class SplitHeaderClient : public FaultClient {
public:
    SplitHeaderClient(quint16 rmPort, Port port, int stepMs, Traffic& traffic,
                      QObject* parent = nullptr);

protected:
    void connected() override;
    void bytesArrived(const QByteArray& bytes) override;
    void serverClosed() override { end(answered_); }

private:
    void sendByte(int index);

    int stepMs_;
    QByteArray block_;
    QByteArray received_;
    kr::BlockFramer framer_;
    bool answered_ = false;
};

// Connects and sends nothing: the server is to close it at its hello timeout.
class IdleClient : public FaultClient {
public:
    IdleClient(quint16 rmPort, Port port, int helloTimeoutMs, Traffic& traffic,
               QObject* parent = nullptr);

protected:
    void connected() override {}
    void serverClosed() override;

private:
    int helloTimeoutMs_;
};

// Registers as RM `rm` and keeps sending commands (whose answers pile up) while never
// reading: the server is to close it once too much waits to be sent.
class NonReaderClient : public FaultClient {
public:
    NonReaderClient(quint16 rmPort, int rm, int commandsPerBurst, Traffic& traffic,
                    QObject* parent = nullptr);

protected:
    void connected() override;

private:
    void burst();

    int rm_;
    int commandsPerBurst_;
};

// Registers as RM `rm`, reads everything, and sends `total` codograms in bursts every
// 100 ms (commands and settings, some tagged for RMs that do not exist), then one burst
// above the server's per-tick bound. Passes unless it could not register; reports what it
// got.
class FloodClient : public FaultClient {
public:
    FloodClient(quint16 rmPort, int rm, int total, int perBurst, int finalBurst, Traffic& traffic,
                QObject* parent = nullptr);

    int sent() const { return sent_; }
    int answers() const { return answers_; }

protected:
    void connected() override;
    void bytesArrived(const QByteArray& bytes) override;
    void serverClosed() override { end(registered_); }
    void timedOut() override { end(registered_); }

private:
    void burst(int count);

    int rm_;
    int total_;
    int perBurst_;
    int finalBurst_;
    int sent_ = 0;
    int answers_ = 0;
    bool registered_ = false;
    bool finalSent_ = false;
    kr::BlockFramer framer_;
};

}  // namespace krload
