/*
 * Implements the misbehaving clients. FaultClient owns the socket, the single-shot time limit and
 * the finished flag, and funnels every outcome through end(), which records the verdict once,
 * aborts the socket and emits finished. Subclasses react through connected, bytesArrived,
 * serverClosed and timedOut. A disconnect, a failed connect or an error that leaves the socket
 * unconnected reaches serverClosed through onGone. The finished_ flag guards every callback and
 * deferred step, so nothing acts after the verdict; writes add to the shared Traffic counters only
 * while connected.
 */
#include "tools/kr_load/fault_clients.h"

#include <QRandomGenerator>
#include <QtEndian>

#include "rm/command_builder.h"
#include "tools/kr_load/answer_check.h"
#include "tools/kr_load/source_address.h"
#include "wire/protocol.h"

namespace krload {
namespace {

constexpr int kGarbageBytes = 64 * 1024;
constexpr int kBurstIntervalMs = 100;
// How long a flood waits for the last answers once it has sent everything.
constexpr int kFloodSettleMs = 3000;

// The length fills the first four bytes little-endian; any further header bytes stay zero.
QByteArray Header(quint32 length) {
    QByteArray header(kr::kBlockHeaderBytes, '\0');
    qToLittleEndian(length, header.data());
    return header;
}

QByteArray RandomBytes(int size) {
    QByteArray bytes(size, '\0');
    // fillRange writes size / 4 whole 32-bit words, so bytes past the last multiple of four stay
    // zero (there are none for 200 or 64 KiB).
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QByteArray CodogramBlock(const kr::Codogram& c) {
    return kr::EncodeCodogramBlock(c, kr::kRmDirection);
}

QByteArray SettingsBlock(int mode, int station) {
    kr::SettingsFields s;
    s.mode = mode;
    s.optionC = 0;
    s.station = station;
    return CodogramBlock(kr::MakeSettingsCodogram(s));
}

QByteArray CommandBlock(const char* name, int mode, int rmField, int sequence) {
    kr::CommandArgs args;
    args.mode = mode;
    args.rm = rmField;
    // The sequence number spreads commands over positions: sequence 361 gives azimuth 1 and
    // distance 362.
    args.azimuth = sequence % 360;
    args.distance = 1 + sequence % 500;
    return CodogramBlock(*kr::MakeNamedCommand(QLatin1String(name), args));
}

}  // namespace

FaultClient::FaultClient(quint16 rmPort, Port port, Traffic& traffic, QObject* parent)
    : QObject(parent), traffic_(traffic), port_(port), rmPort_(rmPort) {
    // Bytes are always drained from the socket, even after the verdict, but reach the subclass
    // only before it.
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray bytes = socket_.readAll();
        if (!finished_) bytesArrived(bytes);
    });
    connect(&socket_, &QTcpSocket::disconnected, this, &FaultClient::onGone);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        // Only an error that leaves the socket unconnected counts as the server going away.
        if (socket_.state() != QAbstractSocket::ConnectedState) onGone();
    });
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        if (!finished_) timedOut();
    });
}

// Each client comes from a loopback address of its own (127.0.1.1 to 127.0.1.250 in turn), as
// bad clients from many machines would, so that the server's places per address do not turn
// the scenarios away.
void FaultClient::start() {
    // The counter is shared by every FaultClient of the process, so after 250 clients the
    // addresses wrap and the 251st reuses 127.0.1.1.
    static quint32 next = 0;
    startMs_ = NowMs();
    limit_.start(limitMs_);
    // The SYS port is the RM port plus one.
    const quint16 port = port_ == Port::Rm ? rmPort_ : quint16(rmPort_ + 1);
    const QHostAddress source(quint32(0x7F000101 + next++ % 250));
    // A failed connect is handled like a server close, so clients that want to be closed also pass
    // when refused outright.
    ConnectFrom(socket_, source, QHostAddress(QHostAddress::LocalHost), port, [this](bool made) {
        if (finished_) return;
        if (made) {
            connected();
        } else {
            onGone();
        }
    });
}

void FaultClient::stop() {
    if (finished_) return;
    // Marking the client unfinished before end keeps failed() false for a client cut off by the
    // end of the run.
    unfinished_ = true;
    end(false);
}

qint64 FaultClient::ageMs() const {
    return NowMs() - startMs_;
}

void FaultClient::onGone() {
    if (finished_) return;
    closedByServer_ = true;
    serverClosed();
    // serverClosed may already have ended the client; if it left it running, the close is a
    // failure.
    if (!finished_) end(false);
}

void FaultClient::write(const QByteArray& bytes, int blocks, int codograms) {
    // Bytes written while not connected are dropped and not counted.
    if (socket_.state() != QAbstractSocket::ConnectedState) return;
    traffic_.blocksSent += blocks;
    traffic_.codogramsSent += codograms;
    traffic_.bytesSent += bytes.size();
    socket_.write(bytes);
}

void FaultClient::end(bool passed) {
    if (finished_) return;
    finished_ = true;
    passed_ = passed;
    limit_.stop();
    // Any disconnected or error signal caused by the abort finds finished_ already set and is
    // ignored.
    socket_.abort();
    Q_EMIT finished();
}

void FaultClient::after(int ms, const std::function<void()>& f) {
    // The lambda is tied to this object, so it never runs after the client is destroyed, and the
    // finished_ check skips it once the client has ended.
    QTimer::singleShot(ms, this, [this, f] {
        if (!finished_) f();
    });
}

ChurnClient::ChurnClient(quint16 rmPort, int variant, Traffic& traffic, QObject* parent)
    : FaultClient(rmPort, variant < 2 ? Port::Rm : Port::Sys, traffic, parent), variant_(variant) {}

void ChurnClient::connected() {
    // Variants 0 and 2 pass as soon as the connection is made; 1 and 3 wait for bytes, and a
    // server close before their verdict fails them.
    if (variant_ == 0 || variant_ == 2) {
        end(true);
    } else if (variant_ == 3) {
        write(kr::EncodeTextBlock(kr::kSysRequest), 1);
    }
}

void ChurnClient::bytesArrived(const QByteArray& bytes) {
    received_ += bytes;
    // Waits until a full header plus the server's hello have arrived before answering.
    if (variant_ == 1 && received_.size() >= kr::kBlockHeaderBytes + int(sizeof kr::kKrHello)) {
        // RM numbers 0 and 9 have no place: the server leaves the connection unregistered.
        write(kr::EncodeBlock(kr::MakeRmHello(QRandomGenerator::global()->bounded(2) * 9)), 1);
        // The 20 ms pause gives the written hello time to leave before end aborts the socket,
        // which discards unsent bytes.
        after(20, [this] { end(true); });
    } else if (variant_ == 3 && received_.size() >= kr::kSysAnswerBytes) {
        const QByteArray answer = received_.left(kr::kSysAnswerBytes);
        // Passes only on exactly kSysAnswerBytes bytes, each 0 or 1; any extra byte in the same
        // read fails it.
        end(received_.size() == kr::kSysAnswerBytes &&
            std::all_of(answer.begin(), answer.end(), [](char b) { return b == 0 || b == 1; }));
    }
}

GarbageClient::GarbageClient(quint16 rmPort, Port port, bool structured, Traffic& traffic,
                             QObject* parent)
    : FaultClient(rmPort, port, traffic, parent), structured_(structured) {}

void GarbageClient::connected() {
    if (structured_) {
        const QByteArray payload = RandomBytes(200);
        // A proper header announcing 200 bytes, followed by exactly 200 random ones.
        write(Header(quint32(payload.size())) + payload, 1);
    } else {
        write(RandomBytes(kGarbageBytes));
    }
}

OversizedClient::OversizedClient(quint16 rmPort, Port port, quint32 length, Traffic& traffic,
                                 QObject* parent)
    : FaultClient(rmPort, port, traffic, parent), length_(length) {}

void OversizedClient::connected() {
    // Only 16 payload bytes follow, so the server must act on the header alone.
    write(Header(length_) + QByteArray(16, 'x'), 1);
}

SplitHeaderClient::SplitHeaderClient(quint16 rmPort, Port port, int stepMs, Traffic& traffic,
                                     QObject* parent)
    : FaultClient(rmPort, port, traffic, parent), stepMs_(stepMs), framer_(1 << 20) {
    block_ = kr::EncodeTextBlock(port == Port::Rm ? QByteArray("split header, not a hello")
                                                  : QByteArray(kr::kSysRequest));
    // One step per header byte plus 10 s of slack.
    setTimeLimit(kr::kBlockHeaderBytes * stepMs + 10000);
}

void SplitHeaderClient::connected() {
    sendByte(0);
}

void SplitHeaderClient::sendByte(int index) {
    // After the last header byte, the rest of the block goes out in one write, counted as the
    // single block.
    if (index >= kr::kBlockHeaderBytes) {
        write(block_.mid(index), 1);
        return;
    }
    write(block_.mid(index, 1));
    after(stepMs_, [this, index] { sendByte(index + 1); });
}

void SplitHeaderClient::bytesArrived(const QByteArray& bytes) {
    // On the SYS port, any kSysAnswerBytes received pass; their contents are not checked.
    if (port_ == Port::Sys) {
        received_ += bytes;
        if (received_.size() >= kr::kSysAnswerBytes) end(true);
        return;
    }
    framer_.feed(bytes);
    while (framer_.hasPayload()) {
        // The hello comes first; the rejection shows that the split header was put together.
        if (kr::PayloadText(framer_.takePayload()) == kr::kRejection) answered_ = true;
    }
}

IdleClient::IdleClient(quint16 rmPort, Port port, int helloTimeoutMs, Traffic& traffic,
                       QObject* parent)
    : FaultClient(rmPort, port, traffic, parent), helloTimeoutMs_(helloTimeoutMs) {
    setTimeLimit(helloTimeoutMs + 10000);
}

void IdleClient::serverClosed() {
    // The 1000 ms margin allows a slightly early close: with a 5000 ms hello timeout, a close at
    // 4000 ms or later passes.
    end(ageMs() >= helloTimeoutMs_ - 1000);  // not before its time
}

NonReaderClient::NonReaderClient(quint16 rmPort, int rm, int commandsPerBurst, Traffic& traffic,
                                 QObject* parent)
    : FaultClient(rmPort, Port::Rm, traffic, parent), rm_(rm), commandsPerBurst_(commandsPerBurst) {
    setTimeLimit(30000);
    // Qt stops taking bytes from the kernel once this much is unread, so nothing is read.
    socket_.setReadBufferSize(1024);
}

void NonReaderClient::connected() {
    // The kernel receive buffer is shrunk too, so the unread answers back up towards the server
    // sooner.
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    // Hello and settings go out as two blocks, of which only the settings is a codogram.
    write(kr::EncodeBlock(kr::MakeRmHello(rm_)) + SettingsBlock(0, rm_), 2, 1);
    burst();
}

void NonReaderClient::burst() {
    QByteArray blocks;
    for (int i = 0; i < commandsPerBurst_; ++i) blocks += CommandBlock("echo-touch", 0, rm_, i);
    write(blocks, commandsPerBurst_, commandsPerBurst_);
    // Bursts repeat every 100 ms until the server closes the connection (a pass) or the 30 s limit
    // fails the client.
    after(kBurstIntervalMs, [this] { burst(); });
}

FloodClient::FloodClient(quint16 rmPort, int rm, int total, int perBurst, int finalBurst,
                         Traffic& traffic, QObject* parent)
    : FaultClient(rmPort, Port::Rm, traffic, parent),
      rm_(rm),
      total_(total),
      perBurst_(perBurst),
      finalBurst_(finalBurst),
      framer_(1 << 20) {
    // The limit allows enough 100 ms bursts for total plus two, the settle time and 5 s more:
    // total 1000 at 50 per burst gives 22 * 100 + 3000 + 5000 = 10200 ms. std::max keeps a
    // perBurst of 0 from dividing by zero.
    setTimeLimit((total / std::max(perBurst, 1) + 2) * kBurstIntervalMs + kFloodSettleMs + 5000);
}

void FloodClient::connected() {
    write(kr::EncodeBlock(kr::MakeRmHello(rm_)) + SettingsBlock(0, rm_), 2, 1);
    // The first burst is capped at total, so a total of 0 sends an empty burst and goes straight
    // on to the final one.
    burst(std::min(perBurst_, total_));
}

// Cycles through answered commands, settings that switch to mode 3 and commands whose echo
// names an RM that does not exist (0 or 7) or is not this one.
void FloodClient::burst(int count) {
    // Settings name no station, stations without a place, or this RM.
    const int stations[] = {0, 9, 13, rm_};
    QByteArray blocks;
    for (int i = 0; i < count; ++i, ++sent_) {
        // sent_ % 4 picks the kind and sent_ / 4 % 4 the station, so sent_ 1, 5, 9 and 13 name
        // stations 0, 9, 13 and this RM.
        switch (sent_ % 4) {
            case 0:
                blocks += CommandBlock("echo-touch", 0, 0, sent_);
                break;
            case 1:
                blocks += SettingsBlock(3, stations[sent_ / 4 % 4]);
                break;
            case 2:
                blocks += CommandBlock("echo-touch", 3, 0, sent_);
                break;
            default:
                blocks += CommandBlock("zone-delete", 3, 7, sent_);
                break;
        }
    }
    write(blocks, count, count);
    // There are three phases: bursts until total is sent, one final burst of finalBurst, then a
    // settle wait before the verdict.
    if (sent_ < total_) {
        after(kBurstIntervalMs, [this] { burst(std::min(perBurst_, total_ - sent_)); });
    } else if (!finalSent_) {
        finalSent_ = true;
        after(kBurstIntervalMs, [this] { burst(finalBurst_); });
    } else {
        after(kFloodSettleMs, [this] { end(registered_); });  // the server kept up
    }
}

void FloodClient::bytesArrived(const QByteArray& bytes) {
    framer_.feed(bytes);
    while (framer_.hasPayload()) {
        const QByteArray payload = framer_.takePayload();
        ++traffic_.blocksReceived;
        if (const auto c = kr::DecodeCodogramPayload(payload, kr::kKrDirection)) {
            ++traffic_.codogramsReceived;
            // A decoded codogram adds one only when it is answer-shaped.
            answers_ += IsAnswerShaped(*c);
        } else if (kr::PayloadText(payload).startsWith("SYNC ")) {
            // A SYNC line shows that the client registered, which is all the verdict needs.
            registered_ = true;
            ++answers_;
        }
    }
}

}  // namespace krload
