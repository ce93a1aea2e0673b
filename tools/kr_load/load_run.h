// One bounded load run against a KR server on 127.0.0.1: five well-behaved RMs for the whole
// run while churn, bad clients, an idle flood from 127.0.0.2, a client that never reads and a
// codogram flood come and go;
// then a check that the server still serves, and the server's memory and threads before and
// after. Event driven in the calling thread (needs a running event loop); emits done().
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tools/kr_load/answer_check.h"
#include "tools/kr_load/scenario_result.h"
#include "tools/kr_load/server_probe.h"
#include "tools/kr_load/tick_stats.h"
#include "tools/kr_load/traffic.h"
#include "wire/session_limits.h"

namespace krload {

class FaultClient;
class IdleFlood;
class WellBehavedRm;

struct LoadOptions {
    quint16 port = 0;
    qint64 pid = 0;           // the server's process; 0: found from the port
    int seconds = 45;         // how long the well-behaved RMs run
    int rms = 5;              // well-behaved RMs, 0-5
    int commandsPerTick = 2;  // per RM and tick
    int ticksPerMode = 30;    // settings to the next mode after this many ticks
    int churn = 400;          // connect-and-drop cycles, RM and SYS ports
    int churnParallel = 8;
    int garbage = 20;
    int oversized = 10;
    int split = 2;  // header split over seconds (RM and SYS alternately)
    int splitStepMs = 1000;
    int idle = 4;  // connections that send nothing (RM and SYS alternately)
    int nonReaders = 1;
    int flood = 20000;       // codograms of the flood, 0 for none
    int floodBurst = 2000;   // per 100 ms
    int idleFlood = 100;     // idle connections per port, 0 for none
    int floodAddresses = 1;  // the addresses they come from: 127.0.0.2 on
    int freshRms = 10;       // RMs registering one after the other during that flood
    int helloTimeoutMs = kr::SessionLimits{}.helloTimeoutMs;  // the server's
    int maxPendingIncoming = 4096;  // the server's per-tick bound; the flood ends above it
    qint64 answerTimeoutMs = 5000;
};

struct RmResult {
    int rm = 0;
    bool registered = false;
    bool dropped = false;
    int commands = 0;
    int settings = 0;
    AnswerCounts answers;
    TickSummary ticks;
};

struct LoadReport {
    quint16 port = 0;
    qint64 pid = 0;
    double seconds = 0;  // the RMs' run, as it happened
    std::optional<ProcessFigures> before, after;
    // The server's figures every kSampleSeconds while the RMs run, for the soak.
    std::vector<ProcessFigures> samples;
    Traffic traffic;
    int rmsAsked = 0;  // well-behaved RMs the run was to have
    std::vector<RmResult> rms;
    std::vector<ScenarioResult> scenarios;
    bool serving = false;
    QString servingDetail;

    int missing() const;
    int wrong() const;
    // Every RM asked for ran, no answer missing or wrong, every RM registered and kept, every
    // bad client handled, and the server still serving.
    bool success() const;
};

// The table the tool prints.
QString FormatReport(const LoadReport& report);

class LoadRun : public QObject {
    Q_OBJECT
public:
    explicit LoadRun(LoadOptions options, QObject* parent = nullptr);
    ~LoadRun() override;

    void start();
    const LoadReport& report() const { return report_; }

Q_SIGNALS:
    void done();

private:
    struct Group;

    void startRm(int rm);
    void beginFaults();
    void launch(Group& group);
    void startRm5Chain(int step);
    void endRun();
    bool everyRmHadItsTurn() const;
    void drain(qint64 since);
    void checkServing();
    void measureAfter(qint64 since);
    void collect();
    void sample();

    LoadOptions options_;
    LoadReport report_;
    std::vector<WellBehavedRm*> rms_;
    std::vector<std::unique_ptr<Group>> groups_;
    IdleFlood* idleFlood_ = nullptr;
    qint64 runStartMs_ = 0;
    qint64 runEndMs_ = 0;
    bool ending_ = false;
    int rmsReady_ = 0;
    qint64 lastRmReadyMs_ = 0;
};

}  // namespace krload
