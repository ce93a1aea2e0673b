/*
 * Drives the protocol of one RM connection without a socket. Received bytes go through the framer
 * into payloads: the first must be the RM hello that registers an RM number, and later ones are
 * either the keep-going text or codograms added to the server's shared incoming list. Each tick
 * takes this RM's codograms back out of that list and interprets them. While the RM is active, the
 * tick also runs the model steps, queues texts and markers by mode and sends this RM's records
 * from the shared outgoing queue. Output collects in out_ and reaches Io::write only in writeOut,
 * while close_ records a close that the shell carries out.
 */
#include "kr/net/rm_session.h"

#include <algorithm>

#include "kr/model/config.h"
#include "kr/model/model_hooks.h"
#include "wire/tick_texts.h"

namespace kr {
namespace {

// Modes 0, 3 and 4 queue the periodic texts; mode 1 gets only the end-of-cycle marker, and mode 2
// or any other value gets neither.
bool ModeSendsTexts(int mode) {
    return mode == 0 || mode == 3 || mode == 4;
}
bool ModeSendsEndMarker(int mode) {
    return mode == 0 || mode == 1 || mode == 3 || mode == 4;
}

// Index rm - 1 holds RM rm, so connected[0] is RM 1.
std::array<bool, 5> ConnectedRms(const StationTable& stations) {
    std::array<bool, 5> connected{};
    for (int rm = 1; rm <= 5; ++rm) connected[rm - 1] = stations.rmConnected(rm);
    return connected;
}

}  // namespace

// Multiplying before dividing keeps millisecond resolution: 12345 ms gives 12345 * 36 / 1000 =
// 444, and 444 % 360 = 84 degrees, so the angle repeats every 10 s.
int SweepAngle(qint64 clockMs) {
    return int(clockMs * 36 / 1000 % 360);
}

RmSession::RmSession(ServerState& server, Io io, SessionLimits limits)
    : server_(server),
      io_(std::move(io)),
      limits_(limits),
      framer_(limits.maxBlockPayload),
      lastTick_(TickClock::now()) {}

// finished_ makes this a no-op when finish already ran.
RmSession::~RmSession() {
    finish();
}

void RmSession::start() {
    std::lock_guard lock(lock_);
    // A second start must not send a second hello.
    if (started_) return;
    started_ = true;
    send(EncodeTextBlock(kKrHello));
    writeOut();
}

void RmSession::receive(const char* data, qsizetype size) {
    std::lock_guard lock(lock_);
    if (wantsClose()) return;
    // feed returns false once a header announces too large a payload; payloads completed before
    // that are still handled first, and the loop stops as soon as one of them asks to close.
    const bool ok = framer_.feed(data, size);
    while (framer_.hasPayload() && !wantsClose()) handlePayload(framer_.takePayload());
    if (!ok && !wantsClose()) {
        closeWith(Close::Abort, true,
                  QStringLiteral("block header announces %1 bytes (at most %2 allowed)")
                      .arg(framer_.rejectedLength())
                      .arg(limits_.maxBlockPayload));
    }
    // Runs after a close request too, so that a rejection text queued by handleHello reaches the
    // peer before the graceful close.
    writeOut();
}

void RmSession::handlePayload(const QByteArray& payload) {
    // Until registration every payload is a hello attempt; a refused hello leaves the session
    // unregistered, so the next payload is tried as a hello again.
    if (!registered_) {
        handleHello(payload);
        return;
    }
    const QByteArray text = PayloadText(payload);
    if (text == kKeepGoing) {
        goOn_ = true;
    } else if (auto record = DecodeCodogramPayload(payload)) {
        // The count is reset by interpretIncoming each tick; with the default 4096, the 4097th
        // codogram within one period closes at once.
        if (++pendingIncoming_ > limits_.maxPendingIncoming) {
            closeWith(Close::Abort, true,
                      QStringLiteral("RM %1 floods the server with codograms").arg(rmNumber_));
            return;
        }
        // The sender's number replaces whatever the record carried, which is what
        // interpretIncoming later matches on.
        record->rm = rmNumber_;
        std::lock_guard incoming(server_.incoming.mutex);
        server_.incoming.items.push_back(*record);
    }
}

void RmSession::handleHello(const QByteArray& payload) {
    const QByteArray hello(kRmHello);
    if (!payload.startsWith(hello)) {
        send(EncodeTextBlock(kRejection));
        closeWith(Close::Graceful, false, QStringLiteral("unrecognized first block, rejected"));
        return;
    }
    // One character after the prefix is the number, so '3' gives 3; a payload ending right after
    // the prefix gives -1, and the registration call decides on range and on whether the number is
    // free.
    const int rm = payload.size() > hello.size() ? payload[hello.size()] - '0' : -1;
    // A refusal only logs and does not close; retries are bounded by the shell's hello timeout.
    if (!server_.stations.registerIfFree(kRmKind, rm, presence_)) {
        log(false,
            QStringLiteral("hello for RM %1 left unregistered (number taken or not 1-5)").arg(rm));
        return;
    }
    registered_ = true;
    rmNumber_ = rm;
    settings_.rmNumber = rm;
    // State 1 is the active state that interpretWhileInactive tests for.
    presence_->setState(1);
    log(false, QStringLiteral("RM %1 registered").arg(rm));
}

std::chrono::milliseconds RmSession::tick(TickClock::time_point now) {
    using std::chrono::ceil;
    using std::chrono::milliseconds;
    std::lock_guard lock(lock_);
    const milliseconds period(limits_.tickIntervalMs);
    // Returning the full period keeps the shell's timer polling while the session is idle.
    if (wantsClose() || !registered_ || !goOn_) return period;
    // Period gate: with the last tick at t = 0 and a period of 100 ms, a call at t = 40 does
    // nothing and returns 60 ms.
    if (now - lastTick_ < period) return ceil<milliseconds>(lastTick_ + period - now);
    // Taking the call time rather than the end of the work measures the period from start to
    // start.
    lastTick_ = now;
    if (server_.tickObserver) server_.tickObserver(rmNumber_, now);
    // The time left of the period once this tick's own work is done.
    const auto workStarted = TickClock::now();
    // If the work took 30 ms, 70 ms remain; if it took longer than the period, 0 is returned and
    // the next tick is due at once.
    const auto untilNext = [&] {
        const auto done = now + (TickClock::now() - workStarted);
        return std::max(milliseconds(0), ceil<milliseconds>(lastTick_ + period - done));
    };

    // Any text the model sends through the context clears syncOwed_.
    TickContext ctx{server_, settings_,
                    [this](const QByteArray& text) {
                        send(EncodeTextBlock(text));
                        syncOwed_ = false;
                    },
                    [this](const QString& text) { log(false, text); }};
    // Interpreting comes before the inactivity check, so a codogram that switches the RM's state
    // takes effect on this same tick.
    interpretIncoming(ctx);
    if (interpretWhileInactive()) return untilNext();
    // An owed SYNC is rebuilt from the current station offsets rather than replaying the bytes
    // that were discarded.
    if (syncOwed_) {
        QString problem;
        SendSync(ctx, ReadStationOffsets(&problem));
        if (!problem.isEmpty()) ctx.note(problem);
    }
    MaintainTargets(ctx);
    // The offset is added after the wrap to 0-359, so the sum passed on is not reduced again here.
    RunSweep(ctx, SweepAngle(ClockMs()) + settings_.angleOffset);

    const int mode = settings_.mode;
    // Only the RM that mapRm names receives the map, and only in mode 0, copied anew on every
    // tick.
    if (mode == 0 && rmNumber_ == server_.mapRm.load()) queueMap();
    {
        // Holding the lock across queueing and flushing stops another session from trimming the
        // queue in between.
        std::lock_guard outgoing(server_.outgoing.mutex);
        queueTextsAndMarkers(mode);
        flushOutgoing();
    }
    writeOut();
    return untilNext();
}

// After the RM's codograms were interpreted: when the RM is (or has just switched itself)
// inactive, the SYNC lines meant for it are owed instead of sent, nothing else is done and
// its waiting records are kept within their bound. Returns whether it was inactive.
bool RmSession::interpretWhileInactive() {
    if (presence_->state() == 1) return false;
    if (!out_.isEmpty()) {
        out_.clear();
        syncOwed_ = true;
    }
    std::lock_guard outgoing(server_.outgoing.mutex);
    dropUndeliverable();
    return true;
}

void RmSession::interpretIncoming(TickContext& ctx) {
    std::lock_guard incoming(server_.incoming.mutex);
    auto& items = server_.incoming.items;
    std::vector<Codogram> mine;
    // Collecting first and erasing with the returned iterator keeps this RM's codograms in arrival
    // order; the incoming lock stays held while they are interpreted.
    for (auto it = items.begin(); it != items.end();) {
        if (it->rm == rmNumber_) {
            mine.push_back(*it);
            it = items.erase(it);
        } else {
            ++it;
        }
    }
    // All of this RM's waiting codograms have just been taken, so the flood count starts again
    // from zero.
    pendingIncoming_ = 0;
    for (const Codogram& record : mine) InterpretCodogram(ctx, record);
}

void RmSession::queueMap() {
    std::lock_guard outgoing(server_.outgoing.mutex);
    // Outgoing is locked before map, the order the header prescribes.
    std::lock_guard map(server_.map.mutex);
    // Each record is copied, so the stored map entries keep their own rm.
    for (Codogram record : server_.map.items) {
        record.rm = rmNumber_;
        server_.outgoing.items.push_back(record);
    }
}

// Called with the outgoing queue locked.
void RmSession::queueTextsAndMarkers(int mode) {
    auto& queue = server_.outgoing.items;
    if (ModeSendsTexts(mode)) {
        // Whole seconds since server_.started, truncated.
        const auto uptime = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - server_.started);
        for (const Codogram& text :
             MakeTickTexts(rmNumber_, uptime.count(), ConnectedRms(server_.stations))) {
            queue.push_back(text);
        }
    }
    if (mode == 3) queue.push_back(MakeMarkerCodogram(kMode3Marker, rmNumber_));
    if (mode == 4) {
        queue.push_back(MakeMarkerCodogram(kMode4Marker, rmNumber_));
        // Test codograms go straight into out_, so they reach the RM ahead of the texts and
        // markers queued above, which flushOutgoing sends afterwards.
        sendTestCodograms();
    }
    // Pushed last, so that after the flush it follows everything else of this cycle.
    if (ModeSendsEndMarker(mode)) queue.push_back(MakeMarkerCodogram(kEndOfCycle, rmNumber_));
}

void RmSession::sendTestCodograms() {
    std::lock_guard test(server_.test.mutex);
    for (const Codogram& record : server_.test.items) send(EncodeCodogramBlock(record));
}

// Sends and removes the queued records meant for this RM; the others wait for their RM.
void RmSession::flushOutgoing() {
    auto& queue = server_.outgoing.items;
    const auto mine = [this](const Codogram& c) { return c.rm == rmNumber_; };
    for (const Codogram& record : queue) {
        if (mine(record)) send(EncodeCodogramBlock(record));
    }
    // The same predicate removes exactly the records that were just sent.
    std::erase_if(queue, mine);
    // Runs after this RM's own records have left the queue.
    dropUndeliverable();
}

// Called with the outgoing queue locked. Records that no RM can take (an echo naming station
// 0 or 9, say) are dropped, and of the records waiting for RMs that are not connected (or
// inactive) only the newest few are kept, so that neither can pile up in the queue.
void RmSession::dropUndeliverable() {
    auto& queue = server_.outgoing.items;
    const std::array<bool, 5> connected = ConnectedRms(server_.stations);
    const auto noRm = [](const Codogram& c) { return c.rm < 1 || c.rm > 5; };
    const auto waiting = [&](const Codogram& c) { return !noRm(c) && !connected[c.rm - 1]; };
    // With 4100 waiting records and a limit of 4096, excess is 4 and the first four in queue order
    // go; a negative excess drops none.
    auto excess = std::count_if(queue.begin(), queue.end(), waiting) - limits_.maxWaitingOutgoing;
    std::erase_if(queue, [&](const Codogram& c) {
        if (noRm(c)) return true;
        if (excess > 0 && waiting(c)) return --excess, true;  // the oldest go first
        return false;
    });
}

void RmSession::writeOut() {
    if (out_.isEmpty()) return;
    const bool ok = io_.write(out_);
    // out_ is cleared even when the write fails, and those bytes are not retried.
    out_.clear();
    if (!ok) close_ = Close::Abort;  // the writer has reported why
}

void RmSession::finish() {
    std::lock_guard lock(lock_);
    if (finished_) return;
    finished_ = true;
    // An unregistered session never added records or took a station, so there is nothing to
    // withdraw.
    if (!registered_) return;
    const auto mine = [this](const Codogram& c) { return c.rm == rmNumber_; };
    // The incoming and outgoing lists are locked one at a time, never together.
    for (CodogramList* list : {&server_.incoming, &server_.outgoing}) {
        std::lock_guard guard(list->mutex);
        std::erase_if(list->items, mine);
    }
    presence_->setState(0);
    server_.stations.unregisterIf(kRmKind, rmNumber_, presence_.get());
    registered_ = false;
    log(false, QStringLiteral("RM %1 disconnected").arg(rmNumber_));
}

void RmSession::closeWith(Close how, bool error, const QString& why) {
    // Only records the request; the shell polls wantsClose and closes.
    close_ = how;
    log(error, QStringLiteral("closing connection: %1").arg(why));
}

void RmSession::log(bool error, const QString& text) const {
    // Without a log function the line is dropped.
    if (io_.log) io_.log(error, QStringLiteral("[%1] %2").arg(io_.peer, text));
}

}  // namespace kr
