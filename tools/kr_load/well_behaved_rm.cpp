/*
 * Drives one simulated RM over rm::RmConnection. When helloSent fires it sends the mode-0 settings
 * codogram; the first SYNC reply marks it registered and emits ready. Each end-of-cycle marker
 * feeds the tick figures. While it is sending and registered, each marker also moves to the next
 * mode every ticksPerMode ticks and sends commandsPerTick scripted commands. Each request's
 * expected answer or SYNC is given to the AnswerChecker before the bytes are written, and incoming
 * payloads are checked against those expectations. The shared Traffic counters are updated as
 * blocks go out and come in.
 */
#include "tools/kr_load/well_behaved_rm.h"

#include <cmath>

#include "rm/command_builder.h"
#include "wire/protocol.h"

namespace krload {
namespace {

// The order of the mode cycle; index 0 gives the first settings codogram.
constexpr int kModes[] = {0, 1, 3, 4};

// Commands whose answer does not depend on what other RMs do (option C is 0 in every mode).
struct ScriptStep {
    const char* name;
    int stationKind;
    bool ownNumber;  // station number: this RM's own
    bool carriedOut;
};
// Stepped through by sequence_ and wrapped around; carriedOut selects the expected answer.
const ScriptStep kScript[] = {
    {"echo-touch", 3, false, true},      // always carried out
    {"station-state", 3, true, true},    // this RM is active already
    {"station-state", 2, false, false},  // stations of kind 2 are never present
    {"zone-delete", 3, false, false},    // this RM draws no zones
};

}  // namespace

WellBehavedRm::WellBehavedRm(quint16 port, RmBehaviour behaviour, Traffic& traffic, QObject* parent)
    : QObject(parent),
      port_(port),
      behaviour_(behaviour),
      traffic_(traffic),
      connection_(nullptr, 1 << 20) {
    connect(&connection_, &rm::RmConnection::helloSent, this, &WellBehavedRm::onHelloSent);
    connect(&connection_, &rm::RmConnection::payloadReceived, this, &WellBehavedRm::onPayload);
    connect(&connection_, &rm::RmConnection::closed, this, &WellBehavedRm::onDisconnected);
}

void WellBehavedRm::start() {
    connection_.open(QStringLiteral("127.0.0.1"), port_, behaviour_.rm);
}

void WellBehavedRm::finish() {
    finished_ = true;
    sending_ = false;
    checker_.giveUp();
    connection_.close();
}

void WellBehavedRm::onDisconnected() {
    // A close after finish() or a repeated close is ignored; ready(false) is emitted only when the
    // connection closes before registration.
    if (finished_ || dropped_) return;
    dropped_ = true;
    checker_.giveUp();
    if (!registered_) Q_EMIT ready(false);
}

// KR's hello came and the RM hello went out.
void WellBehavedRm::onHelloSent() {
    ++traffic_.blocksReceived;
    ++traffic_.blocksSent;
    // The hello is counted as a header plus the payload built for the same rm number.
    traffic_.bytesSent += kr::kBlockHeaderBytes + kr::MakeRmHello(behaviour_.rm).size();
    sendSettings(kModes[0]);
}

void WellBehavedRm::onPayload(const QByteArray& payload) {
    ++traffic_.blocksReceived;
    // An answer that comes after its time is judged missing, then wrong.
    checker_.expire(NowMs(), behaviour_.answerTimeoutMs);
    // A payload that decodes as a KR codogram is never looked at as text.
    if (const auto c = kr::DecodeCodogramPayload(payload, kr::kKrDirection)) {
        ++traffic_.codogramsReceived;
        if (kr::GetKind(*c) == kr::kEndOfCycle) {
            onMarker();
        } else if (IsAnswerShaped(*c)) {
            checker_.recordArrived(*c);
        }
        return;
    }
    const QByteArray text = kr::PayloadText(payload);
    if (text.startsWith("SYNC ")) {
        checker_.syncArrived();
        // Only the first SYNC emits ready; later ones only reach the checker.
        if (!registered_) {
            registered_ = true;
            Q_EMIT ready(true);
        }
    } else {
        checker_.unaskedArrived();
    }
}

void WellBehavedRm::onMarker() {
    ticks_.marker(NowMs());
    // Markers are counted even after stopSending, so the tick figures run on until finish.
    if (!sending_ || !registered_) return;
    // With ticksPerMode 30, the 30th marker after a switch sends the next mode's settings, before
    // that tick's commands.
    if (++ticksInMode_ >= behaviour_.ticksPerMode) {
        ticksInMode_ = 0;
        // After mode 4 the cycle returns to mode 0.
        modeIndex_ = (modeIndex_ + 1) % int(std::size(kModes));
        sendSettings(kModes[modeIndex_]);
    }
    sendCommands();
}

void WellBehavedRm::sendSettings(int mode) {
    kr::SettingsFields s;
    s.mode = mode;
    s.optionC = 0;
    s.station = behaviour_.rm;  // the answer of modes 3 and 4 is tagged with it
    const kr::Codogram settings = kr::MakeSettingsCodogram(s);
    // A SYNC is expected for every settings codogram, not only the first.
    checker_.expectSync(NowMs());
    if (const auto answer = ExpectedSettingsAnswer(settings)) {
        checker_.expectRecord(*answer, NowMs());
    }
    ++settings_;
    const QByteArray block = kr::EncodeCodogramBlock(settings, kr::kRmDirection);
    ++traffic_.blocksSent;
    ++traffic_.codogramsSent;
    traffic_.bytesSent += block.size();
    connection_.sendBytes(block);
}

void WellBehavedRm::sendCommands() {
    const int mode = kModes[modeIndex_];
    QByteArray blocks;
    for (int i = 0; i < behaviour_.commandsPerTick; ++i) {
        // With commandsPerTick 2, the first tick uses steps 0 and 1, the second uses steps 2 and
        // 3, and the third wraps back to step 0.
        const ScriptStep& step = kScript[sequence_ % int(std::size(kScript))];
        kr::CommandArgs args;
        // Azimuth advances 7.3 degrees per command and wraps below 360; distance runs from 5 to
        // 304.
        args.azimuth = std::fmod(sequence_ * 7.3, 360.0);
        args.distance = 5 + (sequence_ * 13) % 300;
        args.rm = behaviour_.rm;  // the echo of modes 3 and 4 is tagged with it
        args.mode = mode;
        args.stationKind = step.stationKind;
        args.number = step.ownNumber ? behaviour_.rm : 1;
        // sequence_ advances even when the command cannot be built, so that step is skipped rather
        // than retried.
        ++sequence_;
        const auto command = kr::MakeNamedCommand(QLatin1String(step.name), args);
        if (!command) continue;
        checker_.expectRecord(ExpectedCommandAnswer(*command, step.carriedOut, behaviour_.rm),
                              NowMs());
        ++commands_;
        ++traffic_.blocksSent;
        ++traffic_.codogramsSent;
        blocks += kr::EncodeCodogramBlock(*command, kr::kRmDirection);
    }
    // All commands of one tick go out in a single write.
    traffic_.bytesSent += blocks.size();
    connection_.sendBytes(blocks);
}

}  // namespace krload
