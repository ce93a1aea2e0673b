/*
 * Runs one load run as a chain of timers and signal handlers in the calling thread. start()
 * launches the first well-behaved RMs; once they are all ready, or the register timeout passes,
 * beginFaults() fixes the run window, starts sampling and launches the fault groups and the chain
 * that lends RM number 5 to the idle flood, the codogram flood, the never-reading clients and then
 * the fifth RM. endRun() polls until every RM had its turn and then stops everything. After that
 * drain() waits for outstanding answers, collect() fills the report, checkServing() tries a fresh
 * RM 1 and the SYS port, and measureAfter() waits for the thread count before emitting done(). The
 * ending_ flag stops sampling, launching and further chain steps.
 */
#include "tools/kr_load/load_run.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "tools/kr_load/fault_clients.h"
#include "tools/kr_load/idle_flood.h"
#include "tools/kr_load/well_behaved_rm.h"
#include "wire/protocol.h"

namespace krload {
namespace {

// The RM number that the flood and the never-reading client borrow before the fifth
// well-behaved RM takes it.
constexpr int kSharedRm = 5;
// How long start() waits for every first RM to report ready before the faults begin anyway.
constexpr int kRegisterTimeoutMs = 10000;
// Repeating fault groups launch no new client within this many milliseconds of runEndMs_.
constexpr int kLaunchStopBeforeEndMs = 3000;
// Every well-behaved RM runs at least this long; the run waits past its end for the fifth
// (which starts only when the faults borrowing its number are through) up to the grace.
constexpr int kMinRmRunMs = 2000;
// How long past runEndMs_ endRun() keeps polling for an RM that has not had its turn.
constexpr int kLastRmGraceMs = 30000;
// The least time drain() waits; a longer answer timeout takes its place.
constexpr int kDrainMs = 3000;
constexpr int kServingTimeoutMs = 10000;
// The longest measureAfter() waits for the server's threads to fall back to their earlier count.
constexpr int kThreadsSettleMs = 5000;
constexpr int kPollMs = 100;
constexpr int kSampleSeconds = 10;
// The most samples FormatReport prints, picked evenly from all taken.
constexpr int kSamplesShown = 12;

// Takes KiB and prints MiB with one decimal, e.g. 1536 gives "1.5 MiB".
QString Mib(qint64 kib) {
    return QString::number(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

}  // namespace

// A batch of fault clients of one kind: make builds the client for index 0, 1, ... total-1, and at
// most parallel run at once. Every client made stays in clients for collect(). running counts
// those not yet finished.
struct LoadRun::Group {
    QString name;
    int total = 0;
    int parallel = 1;
    std::function<FaultClient*(int index)> make;
    std::function<void()> whenAllDone;  // set for the steps of the RM 5 chain
    std::vector<FaultClient*> clients;
    int running = 0;
    QString note;
};

int LoadReport::missing() const {
    int n = 0;
    for (const RmResult& rm : rms) n += rm.answers.missing;
    return n;
}

int LoadReport::wrong() const {
    int n = 0;
    for (const RmResult& rm : rms) n += rm.answers.wrong;
    return n;
}

// A scenario passes only when each client passed or was left unjudged. For example, 20 clients
// with 18 passed and 1 unfinished give 19, so the result is FAIL. An RM that never started makes
// rms smaller than rmsAsked, which also fails.
bool LoadReport::success() const {
    bool ok = serving && missing() == 0 && wrong() == 0 && int(rms.size()) == rmsAsked;
    for (const RmResult& rm : rms) ok = ok && rm.registered && !rm.dropped;
    for (const ScenarioResult& s : scenarios) {
        ok = ok && s.passed + s.unfinished == s.clients;
    }
    return ok;
}

LoadRun::LoadRun(LoadOptions options, QObject* parent) : QObject(parent), options_(options) {
    report_.port = options.port;
    report_.rmsAsked = options.rms;
    // With no pid given, the process listening on the RM port is looked up.
    report_.pid = options.pid ? options.pid : FindListeningPid(options.port);
}

LoadRun::~LoadRun() = default;

void LoadRun::start() {
    report_.before = ReadFigures(report_.pid);
    // When all five RMs run and some fault borrows number 5, only RMs 1-4 start now and the fifth
    // waits for chain step 3. With rms=5 and idleFlood=100, first is 4; with rms=3 it is 3; with
    // rms=5 and no such fault it is 5.
    const bool shareRm5 = options_.rms == 5 &&
                          (options_.idleFlood > 0 || options_.flood > 0 || options_.nonReaders > 0);
    const int first = std::min(options_.rms, shareRm5 ? kSharedRm - 1 : kSharedRm);
    for (int rm = 1; rm <= first; ++rm) startRm(rm);
    // With no RMs asked for, the faults begin at once.
    if (rms_.empty()) {
        beginFaults();
        return;
    }
    // Shared by the ready handlers and the timeout; the last ready signal brings it to 0 and
    // begins the faults.
    auto pending = std::make_shared<int>(int(rms_.size()));
    for (WellBehavedRm* rm : rms_) {
        connect(rm, &WellBehavedRm::ready, this, [this, pending] {
            if (--*pending == 0) beginFaults();
        });
    }
    // RMs that do not register in time are reported as such; the run goes on without them.
    QTimer::singleShot(kRegisterTimeoutMs, this, [this, pending] {
        if (*pending > 0) {
            *pending = -1;
            beginFaults();
        }
    });
}

void LoadRun::startRm(int rm) {
    RmBehaviour behaviour{rm, options_.commandsPerTick, options_.ticksPerMode,
                          options_.answerTimeoutMs};
    auto* client = new WellBehavedRm(options_.port, behaviour, report_.traffic, this);
    rms_.push_back(client);
    // This handler runs for every RM, including the fifth that starts later, and feeds
    // everyRmHadItsTurn().
    connect(client, &WellBehavedRm::ready, this, [this] {
        ++rmsReady_;
        lastRmReadyMs_ = NowMs();
    });
    client->start();
}

void LoadRun::beginFaults() {
    // Called both from the last ready signal and from the register timeout; only the first call
    // counts.
    if (runStartMs_ != 0) return;
    runStartMs_ = NowMs();
    runEndMs_ = runStartMs_ + options_.seconds * 1000LL;
    // endRun fires at runEndMs_; from there it may poll longer for the fifth RM.
    QTimer::singleShot(options_.seconds * 1000, this, &LoadRun::endRun);
    sample();

    const quint16 port = options_.port;
    Traffic& traffic = report_.traffic;
    // Groups are held by unique_ptr so that the &group captured in launch() stays valid when
    // startRm5Chain() later grows groups_.
    const auto add = [this](QString name, int total, int parallel,
                            std::function<FaultClient*(int)> make) {
        auto group = std::make_unique<Group>();
        group->name = std::move(name);
        group->total = total;
        group->parallel = parallel;
        group->make = std::move(make);
        groups_.push_back(std::move(group));
        return groups_.back().get();
    };
    add(QStringLiteral("connection churn (RM and SYS)"), options_.churn, options_.churnParallel,
        [=, this, &traffic](int i) { return new ChurnClient(port, i % 4, traffic, this); });
    add(QStringLiteral("garbage bytes"), options_.garbage, 2, [=, this, &traffic](int i) {
        // Indices cycle through three cases: 0 goes to the RM port with the flag false, 1 to the
        // RM port with the flag true, and 2 to the SYS port with the flag false.
        return new GarbageClient(port, i % 3 == 2 ? Port::Sys : Port::Rm, i % 3 == 1, traffic,
                                 this);
    });
    add(QStringLiteral("oversized header"), options_.oversized, 2, [=, this, &traffic](int i) {
        // The four cases are covered in turn: i=0 sends RM kMaxBlockPayload+1, i=1 RM 0xFFFFFFFF,
        // i=2 SYS kMaxBlockPayload+1, and i=3 SYS 0xFFFFFFFF.
        const quint32 length = i % 2 ? 0xFFFFFFFFu : kr::kMaxBlockPayload + 1;
        return new OversizedClient(port, i % 4 < 2 ? Port::Rm : Port::Sys, length, traffic, this);
    });
    // The header is sent in four steps, so a 1000 ms step reads "4 s"; all split clients run at
    // once.
    add(QStringLiteral("header split over %1 s").arg(4 * options_.splitStepMs / 1000.0),
        options_.split, options_.split, [=, this, &traffic](int i) {
            return new SplitHeaderClient(port, i % 2 ? Port::Sys : Port::Rm, options_.splitStepMs,
                                         traffic, this);
        });
    add(QStringLiteral("idle until the hello timeout"), options_.idle, options_.idle,
        [=, this, &traffic](int i) {
            return new IdleClient(port, i % 2 ? Port::Sys : Port::Rm, options_.helloTimeoutMs,
                                  traffic, this);
        });
    for (auto& group : groups_) launch(*group);
    startRm5Chain(0);
}

void LoadRun::launch(Group& group) {
    // Fills free places up to parallel. Each finished client frees one place and calls launch
    // again, so a group with total 3 and parallel 1 runs its clients one after the other.
    while (group.running < group.parallel && int(group.clients.size()) < group.total) {
        // Late repeating faults would only be cut short; a chain step must run for the fifth
        // RM to get its turn.
        if (ending_ || (!group.whenAllDone && NowMs() > runEndMs_ - kLaunchStopBeforeEndMs)) {
            break;
        }
        // The index is the number made so far, so the makers see 0, 1, ... total-1.
        FaultClient* client = group.make(int(group.clients.size()));
        group.clients.push_back(client);
        ++group.running;
        connect(client, &FaultClient::finished, this, [this, &group] {
            --group.running;
            // whenAllDone fires only once every client of the group was made and the last one has
            // finished.
            if (group.running == 0 && group.whenAllDone &&
                int(group.clients.size()) == group.total) {
                group.whenAllDone();
            }
            launch(group);
        });
        client->start();
    }
}

// The idle flood with its fresh RMs, the codogram flood, then the client that never reads,
// then the fifth well-behaved RM: all use RM number 5 one after the other.
void LoadRun::startRm5Chain(int step) {
    if (ending_) return;
    const quint16 port = options_.port;
    Traffic& traffic = report_.traffic;
    Group* group = nullptr;
    if (step == 0) {
        // With no idle flood, the chain goes straight on to the codogram flood.
        if (options_.idleFlood == 0) return startRm5Chain(1);
        // The fields follow IdleFloodOptions: perPort, addresses, freshRms, rm and helloTimeoutMs.
        idleFlood_ = new IdleFlood(port,
                                   {options_.idleFlood, options_.floodAddresses, options_.freshRms,
                                    kSharedRm, options_.helloTimeoutMs},
                                   traffic, this);
        connect(idleFlood_, &IdleFlood::finished, this,
                [this] { QTimer::singleShot(500, this, [this] { startRm5Chain(1); }); });
        idleFlood_->start();
        return;
    }
    if (step == 1 && options_.flood > 0) {
        groups_.push_back(std::make_unique<Group>());
        group = groups_.back().get();
        // The final burst is twice the server's per-tick bound plus one, e.g. 4096 gives 8193.
        group->name = QStringLiteral("codogram flood (%1, then %2 at once)")
                          .arg(options_.flood)
                          .arg(2 * options_.maxPendingIncoming + 1);
        group->make = [=, this, &traffic](int) {
            return new FloodClient(port, kSharedRm, options_.flood, options_.floodBurst,
                                   2 * options_.maxPendingIncoming + 1, traffic, this);
        };
    } else if (step == 2 && options_.nonReaders > 0) {
        groups_.push_back(std::make_unique<Group>());
        group = groups_.back().get();
        group->name = QStringLiteral("never reading");
        group->make = [=, this, &traffic](int) {
            return new NonReaderClient(port, kSharedRm, options_.floodBurst, traffic, this);
        };
    } else if (step == 3) {
        // RM 5 starts here only if start() held it back. When nothing borrowed it, all five RMs
        // already run, so the check fails.
        if (options_.rms == 5 && int(rms_.size()) < 5) startRm(kSharedRm);
        return;
    } else {
        // A step whose fault is turned off passes to the next; step 3 always returns, so the
        // recursion ends there.
        startRm5Chain(step + 1);
        return;
    }
    // parallel stays 1, so the never-reading clients run one at a time; the flood has a single
    // client.
    group->total = step == 2 ? options_.nonReaders : 1;
    group->whenAllDone = [this, step] {
        // The server unregisters RM 5 once its thread has seen the close.
        QTimer::singleShot(500, this, [this, step] { startRm5Chain(step + 1); });
    };
    launch(*group);
}

void LoadRun::sample() {
    if (ending_) return;
    // A failed read is skipped; the chain of timers keeps going until ending_ is set.
    if (const auto figures = ReadFigures(report_.pid)) report_.samples.push_back(*figures);
    QTimer::singleShot(kSampleSeconds * 1000, this, &LoadRun::sample);
}

bool LoadRun::everyRmHadItsTurn() const {
    // All asked RMs must have reported ready, and the latest must have run kMinRmRunMs. For
    // example, a fifth RM ready at 44 s of a 45 s run keeps endRun polling until 46 s.
    return rmsReady_ >= options_.rms && NowMs() - lastRmReadyMs_ >= kMinRmRunMs;
}

void LoadRun::endRun() {
    // Polls every kPollMs until every RM had its turn, but no longer than kLastRmGraceMs past the
    // planned end.
    if (!everyRmHadItsTurn() && NowMs() < runEndMs_ + kLastRmGraceMs) {
        QTimer::singleShot(kPollMs, this, &LoadRun::endRun);
        return;
    }
    // Set before the stops so that no finished handler launches a new client or chain step.
    ending_ = true;
    report_.seconds = double(NowMs() - runStartMs_) / 1000.0;
    for (WellBehavedRm* rm : rms_) rm->stopSending();
    for (auto& group : groups_) {
        for (FaultClient* client : group->clients) client->stop();
    }
    if (idleFlood_) idleFlood_->stop();
    drain(NowMs());
}

void LoadRun::drain(qint64 since) {
    const bool drained = std::all_of(rms_.begin(), rms_.end(), [](WellBehavedRm* rm) {
        return rm->pending() == 0 || rm->droppedByServer();
    });
    // Waits until each RM has no answer pending or was dropped, up to max(3000, answerTimeoutMs),
    // e.g. 5 s with the default answer timeout.
    if (!drained && NowMs() - since < std::max<qint64>(kDrainMs, options_.answerTimeoutMs)) {
        QTimer::singleShot(kPollMs, this, [this, since] { drain(since); });
        return;
    }
    // The RMs are finished before collect() reads their counts.
    for (WellBehavedRm* rm : rms_) rm->finish();
    collect();
    // Let the server see the RMs go before a fresh one takes number 1.
    QTimer::singleShot(500, this, &LoadRun::checkServing);
}

// A fresh RM 1 registers (its settings are answered) and the SYS port then reports it.
void LoadRun::checkServing() {
    // RM 1 with one command per tick and 1000 ticks per mode, enough to see it register.
    RmBehaviour behaviour{1, 1, 1000, options_.answerTimeoutMs};
    auto* probe = new WellBehavedRm(options_.port, behaviour, report_.traffic, this);
    auto* sys = new QTcpSocket(this);
    // The shared flag lets conclude act once, on whichever comes first: a failed registration, the
    // SYS answer or the timeout.
    auto finished = std::make_shared<bool>(false);
    const auto conclude = [this, probe, sys, finished](bool serving, const QString& detail) {
        if (*finished) return;
        *finished = true;
        report_.serving = serving;
        report_.servingDetail = detail;
        probe->finish();
        sys->abort();
        measureAfter(NowMs());
    };
    connect(probe, &WellBehavedRm::ready, this, [this, sys, conclude](bool registered) {
        if (!registered) {
            conclude(false, QStringLiteral("a fresh RM 1 could not register"));
            return;
        }
        connect(sys, &QTcpSocket::connected, sys,
                [sys] { sys->write(kr::EncodeTextBlock(kr::kSysRequest)); });
        connect(sys, &QTcpSocket::readyRead, sys, [sys, conclude] {
            // Waits until a whole SYS answer has arrived; a first byte of 1 is read as RM 1 being
            // shown.
            if (sys->bytesAvailable() < kr::kSysAnswerBytes) return;
            const QByteArray answer = sys->read(kr::kSysAnswerBytes);
            const bool ok = answer[0] == 1;
            conclude(ok, ok ? QStringLiteral("a fresh RM 1 registered; SYS port answered %1")
                                  .arg(QString::fromLatin1(answer.toHex(' ')))
                            : QStringLiteral("SYS port does not show RM 1: %1")
                                  .arg(QString::fromLatin1(answer.toHex(' '))));
        });
        // The SYS port is always the RM port plus one.
        sys->connectToHost(QStringLiteral("127.0.0.1"), quint16(options_.port + 1));
    });
    QTimer::singleShot(kServingTimeoutMs, this, [conclude] {
        conclude(false, QStringLiteral("no answer within %1 s").arg(kServingTimeoutMs / 1000));
    });
    probe->start();
}

// Waits until the server's thread count is back at its baseline (or a few seconds passed).
void LoadRun::measureAfter(qint64 since) {
    report_.after = ReadFigures(report_.pid);
    // With either figure unknown there is nothing to wait for; otherwise the threads must be back
    // at or below the count before the run.
    const bool settled =
        !report_.before || !report_.after || report_.after->threads <= report_.before->threads;
    if (!settled && NowMs() - since < kThreadsSettleMs) {
        // Retries every 200 ms for at most kThreadsSettleMs, then emits done() whatever the count.
        QTimer::singleShot(kPollMs * 2, this, [this, since] { measureAfter(since); });
        return;
    }
    Q_EMIT done();
}

void LoadRun::collect() {
    report_.rms.clear();
    for (WellBehavedRm* rm : rms_) {
        report_.rms.push_back({rm->rm(), rm->registered(), rm->droppedByServer(),
                               rm->commandsSent(), rm->settingsSent(), rm->answers(), rm->ticks()});
    }
    // Sorted by RM number so that the table lists the RMs in order.
    std::sort(report_.rms.begin(), report_.rms.end(),
              [](const RmResult& a, const RmResult& b) { return a.rm < b.rm; });
    report_.scenarios.clear();
    for (auto& group : groups_) {
        ScenarioResult s;
        s.name = group->name;
        s.clients = int(group->clients.size());
        for (FaultClient* client : group->clients) {
            s.passed += client->passed();
            s.unfinished += client->unfinished();
            s.closedByServer += client->closedByServer();
            // Only flood clients add a note; each flood group has one client, so the note is that
            // client's.
            if (auto* flood = dynamic_cast<FloodClient*>(client)) {
                s.note =
                    QStringLiteral("sent %1, answers %2").arg(flood->sent()).arg(flood->answers());
            }
        }
        report_.scenarios.push_back(s);
    }
    if (idleFlood_) {
        // The idle flood adds its own two rows after the groups.
        for (const ScenarioResult& s : idleFlood_->results()) report_.scenarios.push_back(s);
    }
}

QString FormatReport(const LoadReport& r) {
    QString out;
    const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("kr-load against 127.0.0.1:%1 (pid %2), RMs ran %3 s")
             .arg(r.port)
             .arg(r.pid ? QString::number(r.pid) : QStringLiteral("unknown"))
             .arg(r.seconds, 0, 'f', 1));
    line(QString());
    // A negative width in QString::arg left-aligns the column, so scenario names pad on the right
    // to 40 characters.
    line(QStringLiteral("%1 %2 %3 %4 %5")
             .arg(QStringLiteral("Scenario"), -40)
             .arg(QStringLiteral("clients"), 8)
             .arg(QStringLiteral("ok"), 6)
             .arg(QStringLiteral("closed"), 7)
             .arg(QStringLiteral("unjudged"), 9));
    for (const ScenarioResult& s : r.scenarios) {
        line(QStringLiteral("%1 %2 %3 %4 %5  %6")
                 .arg(s.name, -40)
                 .arg(s.clients, 8)
                 .arg(s.passed, 6)
                 .arg(s.closedByServer, 7)
                 .arg(s.unfinished, 9)
                 .arg(s.note));
    }
    line(QString());
    line(QStringLiteral("Traffic: %1 blocks (%2 codograms, %3) sent; %4 blocks (%5 codograms) "
                        "received")
             .arg(r.traffic.blocksSent)
             .arg(r.traffic.codogramsSent)
             .arg(Mib(r.traffic.bytesSent / 1024))
             .arg(r.traffic.blocksReceived)
             .arg(r.traffic.codogramsReceived));
    line(QString());
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
             .arg(QStringLiteral("RM"), -4)
             .arg(QStringLiteral("commands"), 9)
             .arg(QStringLiteral("answers"), 8)
             .arg(QStringLiteral("missing"), 8)
             .arg(QStringLiteral("wrong"), 6)
             .arg(QStringLiteral("ticks"), 6)
             .arg(QStringLiteral("median ms"), 10)
             .arg(QStringLiteral("p99 ms"), 7)
             .arg(QStringLiteral("worst ms"), 9) +
         QStringLiteral(" missed"));
    for (const RmResult& rm : r.rms) {
        QString row = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(rm.rm, -4)
                          .arg(rm.commands + rm.settings, 9)
                          .arg(rm.answers.ok, 8)
                          .arg(rm.answers.missing, 8)
                          .arg(rm.answers.wrong, 6)
                          .arg(rm.ticks.ticks, 6)
                          .arg(rm.ticks.medianMs, 10, 'f', 1)
                          .arg(rm.ticks.p99Ms, 7, 'f', 1)
                          .arg(rm.ticks.worstMs, 9, 'f', 1) +
                      QStringLiteral(" %1").arg(rm.ticks.missed, 6);
        if (!rm.registered) row += QStringLiteral("  NOT REGISTERED");
        if (rm.dropped) row += QStringLiteral("  DROPPED BY THE SERVER");
        line(row);
    }
    if (int(r.rms.size()) < r.rmsAsked) {
        line(QStringLiteral("%1 of the %2 RMs never started: the faults before them took too long")
                 .arg(r.rmsAsked - int(r.rms.size()))
                 .arg(r.rmsAsked));
    }
    line(QStringLiteral("Answers missing: %1, wrong: %2").arg(r.missing()).arg(r.wrong()));
    line(QString());
    if (r.before && r.after) {
        line(QStringLiteral("Server           before      after       change"));
        line(QStringLiteral("resident memory  %1 %2 %3")
                 .arg(Mib(r.before->residentKiB), -11)
                 .arg(Mib(r.after->residentKiB), -11)
                 .arg(QString::number((r.after->residentKiB - r.before->residentKiB) / 1024.0, 'f',
                                      1) +
                      QStringLiteral(" MiB")));
        line(QStringLiteral("threads          %1 %2 %3")
                 .arg(r.before->threads, -11)
                 .arg(r.after->threads, -11)
                 .arg(r.after->threads - r.before->threads));
        if (r.samples.size() > 1) {
            // Evenly spaced samples of the run: memory in MiB / threads.
            QStringList shown;
            const size_t n = r.samples.size();
            const size_t count = std::min<size_t>(n, kSamplesShown);
            for (size_t i = 0; i < count; ++i) {
                // Picks count evenly spaced indices from the first to the last sample. With n=30,
                // count is 12 and i=1 gives 29/11=2, while i=11 gives 29, the last.
                const ProcessFigures& f = r.samples[i * (n - 1) / std::max<size_t>(count - 1, 1)];
                shown << QStringLiteral("%1/%2")
                             .arg(double(f.residentKiB) / 1024.0, 0, 'f', 1)
                             .arg(f.threads);
            }
            line(QStringLiteral("during the run, every %1 s (MiB/threads): %2")
                     .arg(kSampleSeconds * ((n - 1) / std::max<size_t>(count - 1, 1)))
                     .arg(shown.join(QLatin1Char(' '))));
        }
    } else {
        line(QStringLiteral("Server memory and threads: unknown (no readable /proc entry)"));
    }
    line(QStringLiteral("Still serving: %1 (%2)")
             .arg(r.serving ? QStringLiteral("yes") : QStringLiteral("NO"), r.servingDetail));
    line(QStringLiteral("Result: %1")
             .arg(r.success() ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
    return out;
}

}  // namespace krload
