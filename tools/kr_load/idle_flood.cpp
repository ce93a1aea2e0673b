#include "tools/kr_load/idle_flood.h"

#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>

#include "tools/kr_load/source_address.h"
#include "tools/kr_load/tick_stats.h"
#include "wire/protocol.h"

namespace krload {
namespace {

// The n-th address of the flood (from 0): 127.0.0.2, 127.0.0.3, ... on through 127.0.1.0 and
// beyond; every one of 127.0.0.0/8 is the loopback's. 127.0.0.1 is the fresh RMs' own.
QHostAddress Flooder(int n) {
    return QHostAddress(quint32(0x7F000002) + quint32(n));
}
const QHostAddress kServer(QStringLiteral("127.0.0.1"));

constexpr int kRampStepMs = 3;          // between the first connections of the flood
constexpr int kReopenMs = 250;          // after the server closed one (plus up to as much again)
constexpr int kRefusedWithinMs = 2000;  // a loaded machine may take a while to say so
constexpr int kDeadlineSlackMs = 1000;
constexpr int kNotClosedAfterMs = 3000;  // past the hello timeout: the server failed to close
constexpr int kHelloWithinMs = 1000;
constexpr int kSysWithinMs = 2000;
constexpr int kProbeLimitMs = 8000;
constexpr int kProbeGapMs = 300;
constexpr int kSysAttempts = 4;
constexpr int kSysRetryMs = 200;

QString Ms(double ms) {
    return QString::number(ms, 'f', ms < 10 ? 1 : 0) + QStringLiteral(" ms");
}

}  // namespace

struct IdleFlood::Slot {
    Port port;
    QHostAddress from;
    std::unique_ptr<QTcpSocket> socket;
    qint64 connectedMs = -1;  // when the connection was made; -1 before
    bool judged = true;
    bool greeted = false;  // the RM port sent its hello: the connection was admitted
};

IdleFlood::IdleFlood(quint16 rmPort, IdleFloodOptions options, Traffic& traffic, QObject* parent)
    : QObject(parent), rmPort_(rmPort), options_(options), traffic_(traffic) {
    connect(&rm_, &QTcpSocket::readyRead, this, [this] {
        const bool waiting = rmBytes_.size() < kr::kBlockHeaderBytes + int(sizeof kr::kKrHello);
        rmBytes_ += rm_.readAll();
        if (!waiting || rmBytes_.size() < kr::kBlockHeaderBytes + int(sizeof kr::kKrHello)) return;
        const double waitMs = double(clock_.nsecsElapsed() - connectNs_) / 1e6;
        helloWaitsMs_.push_back(waitMs);
        ++traffic_.blocksReceived;
        if (rmBytes_.mid(kr::kBlockHeaderBytes, sizeof kr::kKrHello) !=
                QByteArray(kr::kKrHello, sizeof kr::kKrHello) ||
            waitMs > kHelloWithinMs) {
            probeDone(false);
            return;
        }
        const QByteArray hello = kr::EncodeBlock(kr::MakeRmHello(options_.rm));
        rm_.write(hello);
        ++traffic_.blocksSent;
        traffic_.bytesSent += hello.size();
        askSys(true, 0);
    });
}

IdleFlood::~IdleFlood() = default;

void IdleFlood::start() {
    clock_.start();
    flooding_ = true;
    minimumEndMs_ = options_.helloTimeoutMs + kDeadlineSlackMs;  // one hello timeout closes some
    for (int i = 0; i < 2 * options_.perPort; ++i) {
        const QHostAddress from = Flooder(i / 2 % std::max(options_.addresses, 1));
        slots_.push_back(std::make_unique<Slot>(Slot{i % 2 ? Port::Sys : Port::Rm, from}));
        Slot* slot = slots_.back().get();
        QTimer::singleShot(i / 2 * kRampStepMs, this, [this, slot] { open(*slot); });
    }
    QTimer::singleShot(options_.perPort * kRampStepMs + 500, this, &IdleFlood::probe);
}

void IdleFlood::open(Slot& slot) {
    if (!flooding_) return;
    slot.socket = std::make_unique<QTcpSocket>();
    slot.connectedMs = -1;
    slot.judged = false;
    slot.greeted = false;
    ++counts_.opened;
    ++counts_.open;
    QTcpSocket* socket = slot.socket.get();
    connect(socket, &QTcpSocket::readyRead, this,
            [socket, &slot] { slot.greeted = slot.greeted || !socket->readAll().isEmpty(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, &slot] { judge(slot); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, &slot] { judge(slot); });
    const quint16 port = slot.port == Port::Rm ? rmPort_ : quint16(rmPort_ + 1);
    ConnectFrom(*socket, slot.from, kServer, port, [this, &slot](bool connected) {
        if (slot.judged) return;  // the run ended first
        if (!connected) {
            ++counts_.refusedAtOnce;  // reset before the handshake was over
            judge(slot);
            return;
        }
        // The age counts from here: a handshake that waited for the listener's queue is not
        // what is judged.
        slot.connectedMs = clock_.elapsed();
    });
}

// A flood connection has ended: refused at once (on the RM port: closed without a hello; on
// the SYS port: within 2 s), closed before its hello deadline to make room for a newcomer,
// closed at the deadline, or wrongly long after it. It is
// opened again a little later.
void IdleFlood::judge(Slot& slot) {
    if (slot.judged) return;
    slot.judged = true;
    --counts_.open;
    const qint64 age = clock_.elapsed() - slot.connectedMs;
    if (slot.connectedMs < 0) {
        // counted as refused by the connect callback
    } else if (slot.port == Port::Rm ? !slot.greeted : age < kRefusedWithinMs) {
        ++counts_.refusedAtOnce;
    } else if (age >= options_.helloTimeoutMs - kDeadlineSlackMs &&
               age <= options_.helloTimeoutMs + kNotClosedAfterMs) {
        ++counts_.closedAtDeadline;
    } else if (age < options_.helloTimeoutMs - kDeadlineSlackMs) {
        ++counts_.closedForRoom;
    } else {
        ++counts_.wrong;
    }
    slot.socket.release()->deleteLater();
    if (!flooding_) return;
    const int pause = kReopenMs + int(QRandomGenerator::global()->bounded(kReopenMs));
    QTimer::singleShot(pause, this, [this, &slot] { open(slot); });
}

// One fresh RM: connect, wait for the hello, register, see it on the SYS port, leave, and see
// it gone.
void IdleFlood::probe() {
    if (!flooding_) return;
    if (probes_ >= options_.freshRms) {
        finishIfDone();
        return;
    }
    const int generation = ++probes_;
    rmBytes_.clear();
    connectNs_ = clock_.nsecsElapsed();
    rm_.connectToHost(kServer, rmPort_);
    QTimer::singleShot(kProbeLimitMs, this, [this, generation] {
        if (generation == probes_ && probesOk_ + probesFailed_ < probes_) probeDone(false);
    });
}

void IdleFlood::askSys(bool expectRegistered, int attempt) {
    const int generation = probes_;
    auto* sys = new QTcpSocket(this);
    auto askedNs = std::make_shared<qint64>(0);
    connect(sys, &QTcpSocket::connected, sys, [this, sys, askedNs] {
        *askedNs = clock_.nsecsElapsed();
        sys->write(kr::EncodeTextBlock(kr::kSysRequest));
        ++traffic_.blocksSent;
    });
    connect(sys, &QTcpSocket::readyRead, sys, [=, this] {
        if (sys->bytesAvailable() < kr::kSysAnswerBytes) return;
        const QByteArray answer = sys->read(kr::kSysAnswerBytes);
        sys->deleteLater();
        if (generation != probes_ || probesOk_ + probesFailed_ >= probes_) return;
        const double waitMs = double(clock_.nsecsElapsed() - *askedNs) / 1e6;
        sysWaitsMs_.push_back(waitMs);
        if (waitMs > kSysWithinMs) {
            probeDone(false);
            return;
        }
        const bool shown = answer[options_.rm - 1] == 1;
        if (shown != expectRegistered) {
            if (attempt + 1 >= kSysAttempts) {
                probeDone(false);
            } else {
                QTimer::singleShot(kSysRetryMs, this, [=, this] {
                    if (generation == probes_) askSys(expectRegistered, attempt + 1);
                });
            }
        } else if (expectRegistered) {
            rm_.abort();  // leaves; the next question must show it gone
            askSys(false, 0);
        } else {
            probeDone(true);
        }
    });
    connect(sys, &QTcpSocket::errorOccurred, sys, [sys] { sys->deleteLater(); });
    sys->connectToHost(kServer, quint16(rmPort_ + 1));
}

void IdleFlood::probeDone(bool ok) {
    (ok ? probesOk_ : probesFailed_)++;
    rm_.abort();
    QTimer::singleShot(kProbeGapMs, this, &IdleFlood::probe);
}

void IdleFlood::finishIfDone() {
    const qint64 left = minimumEndMs_ - clock_.elapsed();
    if (left > 0) {
        QTimer::singleShot(int(left), this, &IdleFlood::finishIfDone);
        return;
    }
    stop();
}

void IdleFlood::stop() {
    if (!flooding_) return;
    flooding_ = false;
    rm_.abort();
    for (auto& slot : slots_) {
        if (slot->judged) continue;
        // Still open: fine unless it outlived the hello timeout by far.
        const bool overdue =
            slot->connectedMs >= 0 &&
            clock_.elapsed() - slot->connectedMs > options_.helloTimeoutMs + kNotClosedAfterMs;
        slot->judged = true;
        --counts_.open;
        ++(overdue ? counts_.wrong : counts_.unjudged);
        slot->socket.release()->deleteLater();
    }
    Q_EMIT finished();
}

std::vector<ScenarioResult> IdleFlood::results() const {
    ScenarioResult flood;
    const int addresses = std::max(options_.addresses, 1);
    flood.name =
        addresses == 1
            ? QStringLiteral("idle flood from 127.0.0.2 (%1 per port)").arg(options_.perPort)
            : QStringLiteral("idle flood from %1 addresses (%2 per port)")
                  .arg(addresses)
                  .arg(options_.perPort);
    flood.clients = counts_.opened;
    flood.passed = counts_.refusedAtOnce + counts_.closedForRoom + counts_.closedAtDeadline;
    flood.closedByServer = flood.passed + counts_.wrong;
    flood.unfinished = counts_.unjudged + counts_.open;
    flood.note = QStringLiteral(
                     "refused at once %1, closed for room %2, closed at the hello "
                     "timeout %3")
                     .arg(counts_.refusedAtOnce)
                     .arg(counts_.closedForRoom)
                     .arg(counts_.closedAtDeadline);
    if (counts_.wrong > 0)
        flood.note += QStringLiteral(", CLOSED AT ANOTHER TIME %1").arg(counts_.wrong);
    ScenarioResult fresh;
    fresh.name = QStringLiteral("fresh RM %1 during the flood").arg(options_.rm);
    fresh.clients = probes_;
    fresh.passed = probesOk_;
    fresh.unfinished = probes_ - probesOk_ - probesFailed_;
    fresh.note = QStringLiteral("hello wait median %1, worst %2; SYS answer median %3, worst %4")
                     .arg(Ms(Percentile(helloWaitsMs_, 0.5)), Ms(Percentile(helloWaitsMs_, 1.0)),
                          Ms(Percentile(sysWaitsMs_, 0.5)), Ms(Percentile(sysWaitsMs_, 1.0)));
    return {flood, fresh};
}

}  // namespace krload
