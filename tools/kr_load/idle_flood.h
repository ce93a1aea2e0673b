// The idle-flood scenario of the load run: from `addresses` addresses (127.0.0.2, 127.0.0.3,
// ... on to 127.0.x.y), `perPort` connections in all on each of the RM and SYS ports, dealt
// round the addresses, that send nothing, each opened again shortly after the server closes
// it, as someone trying to keep every place taken would. Meanwhile fresh RMs from 127.0.0.1
// register one after the other as RM `rm`, each confirmed by the SYS port (also asked from
// 127.0.0.1) and then leaving, and the time each waited for its hello is measured. The flood
// lasts until the fresh RMs are done, and at least one hello timeout. Event driven in the
// tool's thread; emits finished().
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "tools/kr_load/fault_clients.h"
#include "tools/kr_load/scenario_result.h"
#include "tools/kr_load/traffic.h"

namespace krload {

struct IdleFloodOptions {
    int perPort = 100;
    int addresses = 1;
    int freshRms = 10;
    int rm = 5;
    int helloTimeoutMs = 5000;  // the server's
};

class IdleFlood : public QObject {
    Q_OBJECT
public:
    IdleFlood(quint16 rmPort, IdleFloodOptions options, Traffic& traffic,
              QObject* parent = nullptr);
    ~IdleFlood() override;

    void start();
    // The run is over: every connection is dropped; those still open are unjudged.
    void stop();

    // Two rows: the flood's connections and the fresh RMs (with their hello waits).
    std::vector<ScenarioResult> results() const;

Q_SIGNALS:
    void finished();

private:
    struct Slot;
    struct FloodCounts {
        int opened = 0, refusedAtOnce = 0, closedForRoom = 0, closedAtDeadline = 0, wrong = 0,
            unjudged = 0, open = 0;
    };

    void open(Slot& slot);
    void judge(Slot& slot);
    void probe();
    void askSys(bool expectRegistered, int attempt);
    void probeDone(bool ok);
    void finishIfDone();

    quint16 rmPort_;
    IdleFloodOptions options_;
    Traffic& traffic_;
    std::vector<std::unique_ptr<Slot>> slots_;
    FloodCounts counts_;
    QElapsedTimer clock_;
    qint64 minimumEndMs_ = 0;
    bool flooding_ = false;

    // The fresh RM in progress.
    QTcpSocket rm_;
    QByteArray rmBytes_;
    qint64 connectNs_ = 0;
    int probes_ = 0;
    int probesOk_ = 0;
    int probesFailed_ = 0;
    std::vector<double> helloWaitsMs_;
    std::vector<double> sysWaitsMs_;
};

}  // namespace krload
