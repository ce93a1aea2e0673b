/*
 * The shared Targets and Echoes lists and the per-tick work on them. Target changes leave deletion
 * markers that MaintainTargetsNow reports and then erases; RunSweep lets the beam refresh or make
 * echoes at targets, then ages, shows and removes echoes. Every pair of locks here is taken queue
 * before Targets or Echoes, and Targets before Echoes.
 */
#include "kr/model/model.h"

#include <algorithm>
#include <chrono>

#include "kr/model/config.h"
#include "kr/model/model_hooks.h"
#include "kr/model/zones.h"
#include "wire/fields.h"

namespace kr {

int64_t ModelState::nowSeconds() const {
    // A non-negative pinnedSeconds fixes the time; otherwise steady_clock seconds, which
    // wall-clock changes do not move.
    const int64_t pinned = pinnedSeconds.load();
    if (pinned >= 0) return pinned;
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// Defined here, where ModelState is complete, so that the shared state needs no hook up
// into the model.
ServerState::ServerState() : model(std::make_shared<ModelState>()) {}

uint32_t ReportBit(int rm) {
    // rm 3 gives 0b1000; numbers outside 0-31 give 0, and such an RM is sent no targets.
    return rm >= 0 && rm < 32 ? (1u << rm) : 0u;
}

int ClockAngle(qint64 clockMs) {
    // 36 degrees per second, a turn every 10 s: 12500 ms gives 450 % 360 = 90.
    return static_cast<int>((clockMs * 36 / 1000) % 360);
}

namespace {

// Drops the oldest deletion markers while the list is full.
void makeRoom(std::vector<Target>& targets) {
    // Targets are appended, so markers nearer the front are older; live targets are never dropped
    // here.
    for (auto it = targets.begin(); targets.size() >= kMaxTargets && it != targets.end();) {
        it = it->isDeletionMarker() ? targets.erase(it) : it + 1;
    }
}

Target* findLive(std::vector<Target>& targets, int number) {
    for (Target& t : targets) {
        if (t.number == number && !t.isDeletionMarker()) return &t;
    }
    return nullptr;
}

void markDeleted(Target& t) {
    // Only number, owner and update time survive; every other field, the reported bits included,
    // takes its default.
    Target reset;
    reset.number = t.number;
    reset.owner = t.owner;
    reset.updated = t.updated;
    reset.distance = kDeletedDistance;
    reset.azimuth = kDeletedAzimuth;
    t = reset;
}

}  // namespace

void CreateTarget(ServerState& server, Target target) {
    ModelState& model = *server.model;
    std::lock_guard first(server.outgoing.mutex);
    std::lock_guard second(model.targetsMutex);
    for (Target& t : model.targets) {
        // A live target of the same number becomes a deletion marker, so an edit replaces the old
        // version.
        if (t.number == target.number && !t.isDeletionMarker()) markDeleted(t);
    }
    makeRoom(model.targets);
    target.updated = model.nowSeconds();
    target.reported = 0;
    model.targets.push_back(target);
}

bool DeleteTarget(ServerState& server, int number) {
    ModelState& model = *server.model;
    std::lock_guard first(server.outgoing.mutex);
    std::lock_guard second(model.targetsMutex);
    Target* t = findLive(model.targets, number);
    if (!t) return false;
    markDeleted(*t);
    return true;
}

std::optional<Target> FindTarget(ServerState& server, int number) {
    ModelState& model = *server.model;
    std::lock_guard lock(model.targetsMutex);
    if (const Target* t = findLive(model.targets, number)) return *t;
    return std::nullopt;
}

void SendZoneDisplay(TickContext& ctx) {
    std::vector<Codogram> display = ZoneDisplayCodograms(ctx.session.zones, ctx.session.rmNumber);
    std::lock_guard lock(ctx.server.outgoing.mutex);
    ctx.server.outgoing.items.insert(ctx.server.outgoing.items.end(), display.begin(),
                                     display.end());
}

void MaintainTargetsNow(TickContext& ctx) {
    ModelState& model = *ctx.server.model;
    const int rm = ctx.session.rmNumber;
    const uint32_t bit = ReportBit(rm);
    const int64_t now = model.nowSeconds();
    std::lock_guard first(ctx.server.outgoing.mutex);
    std::lock_guard second(model.targetsMutex);
    auto& targets = model.targets;
    for (auto it = targets.begin(); it != targets.end();) {
        if (it->owner != ctx.session.targetGroup) {
            ++it;
            continue;
        }
        MoveTarget(*it, now);
        // Each target of the session's group goes once to each RM; a deletion marker is erased on
        // this pass, after any report.
        if (bit && !(it->reported & bit)) {
            ctx.server.outgoing.items.push_back(MakeTargetCodogram(*it, rm, true));
            it->reported |= bit;
        }
        it = it->isDeletionMarker() ? targets.erase(it) : it + 1;
    }
}

void MaintainTargets(TickContext& ctx) {
    if (TargetMaintenanceEnabled()) MaintainTargetsNow(ctx);
}

void BeamOnTargets(TickContext& ctx, int angle) {
    ModelState& model = *ctx.server.model;
    const int slot = RmSlot(ctx.session.rmNumber);
    std::lock_guard first(model.targetsMutex);
    std::lock_guard second(model.echoesMutex);
    for (Target& t : model.targets) {
        if (t.isDeletionMarker()) continue;
        // seen makes the beam act once per pass: cleared outside the window, set on the first tick
        // inside it.
        if (!InTargetWindow(BeamOffset(t.azimuth, angle))) {
            t.seen[slot] = false;
            continue;
        }
        if (t.seen[slot]) continue;
        t.seen[slot] = true;
        // A near echo is moved, which restarts its age; otherwise an echo is made only inside one
        // of this session's zones.
        if (Echo* near = FindNearEcho(model.echoes, PolarX(t.azimuth, t.distance),
                                      PolarY(t.azimuth, t.distance))) {
            MoveEcho(*near, t.azimuth, t.distance);
        } else if (InAnyZone(ctx.session.zones, t.azimuth, t.distance) &&
                   model.echoes.size() < kMaxEchoes) {
            model.echoes.push_back(
                MakeEcho(model.nextEchoId++, t.azimuth, t.distance, ctx.session.rmNumber));
        }
    }
}

void GenerateEchoes(TickContext& ctx, int angle) {
    ModelState& model = *ctx.server.model;
    const int rm = ctx.session.rmNumber;
    const int slot = RmSlot(rm);
    std::lock_guard first(ctx.server.outgoing.mutex);
    std::lock_guard second(model.echoesMutex);
    auto& echoes = model.echoes;
    for (auto it = echoes.begin(); it != echoes.end();) {
        if (!InEchoWindow(BeamOffset(it->azimuth, angle))) {
            it->beam[slot] = false;
            ++it;
            continue;
        }
        // Passes count window entries, so an echo ages one per turn of this RM's beam, yet is sent
        // on every tick inside the window.
        if (!it->beam[slot]) {
            it->beam[slot] = true;
            ++it->passes[slot];
        }
        std::array<uint8_t, 5> text;
        if (!EchoAgeText(*it, slot, text)) {
            // Past its life: ownerless echoes go at age 2, owned ones at age 8.
            it = echoes.erase(it);
            continue;
        }
        ctx.server.outgoing.items.push_back(
            MakePointCodogram(it->azimuth, it->distance, text, rm, 0, false, false, kPolarForm));
        ++it;
    }
}

void RunSweep(TickContext& ctx, int angle) {
    // Example, for a rising angle: a target at azimuth 0 is in the target window at angles 121-149
    // and its echo shows at 60-90, so a new echo first shows a turn later, and one kept near its
    // target stays at age 1.
    BeamOnTargets(ctx, angle);
    GenerateEchoes(ctx, angle);
}

}  // namespace kr
