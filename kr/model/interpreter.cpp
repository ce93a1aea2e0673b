/*
 * Carries out what an RM's codograms ask: InterpretCodogram drops malformed records, hands
 * settings to ApplySettings and commands to RunCommand, and repeats modes 3 and 4 back to their
 * sender instead. RunCommand routes by code and option C: station presence (4), map RM, zones and
 * target parameters (8), target composing or echo editing (7), then the confirmation step. The
 * editing state sits in the shared ModelState, so all sessions act on one EditState, while zones
 * are each session's own.
 */
#include "kr/model/interpreter.h"

#include "kr/model/config.h"
#include "kr/model/model.h"
#include "kr/model/model_hooks.h"
#include "kr/model/zones.h"
#include "wire/fields.h"
#include "wire/point_texts.h"

namespace kr {
namespace {

void enqueue(TickContext& ctx, const Codogram& c) {
    std::lock_guard lock(ctx.server.outgoing.mutex);
    ctx.server.outgoing.items.push_back(c);
}

// The answers of modes 3 and 4 go back to the RM that sent the codogram. The station or RM
// field the record carries may name no connected RM (0 when the RM leaves it empty), and a
// record tagged so would wait in the queue for ever, never sent.
void enqueueRepeat(TickContext& ctx, Codogram c) {
    c.rm = ctx.session.rmNumber;
    enqueue(ctx, c);
}

bool validTargetNumber(int n) {
    return n >= 1 && n <= 15;
}

// Command 4: switches a station's presence on or off.
bool stationState(TickContext& ctx, const CommandFields& cmd) {
    // Bit 16 switches on, bit 17 off; with neither the command fails, with both bit 16 wins.
    if (!cmd.flag(0, 16) && !cmd.flag(0, 17)) return false;
    int kind = -1;  // a later test in this order wins
    if (cmd.flag(1, 4)) kind = 6;
    if (cmd.flag(1, 3)) kind = 3;
    if (cmd.flag(1, 0)) kind = 4;
    if (cmd.flag(0, 19)) kind = 2;
    // Example: (1,4) with (1,0) gives kind 4, and (0,19) overrides every other bit.
    if (kind < 0) return false;
    const auto presence = ctx.server.stations.find(kind, cmd.number());
    return presence && presence->setState(cmd.flag(0, 16) ? 1 : 0);
}

// Command 8, zone cases; returns the answer, or nothing when no zone case applies.
std::optional<bool> zoneDrawing(TickContext& ctx, EditState& edit, const CommandFields& cmd) {
    // Without bit (1,2) nothing here applies and the command goes on to the target cases.
    if (!cmd.flag(1, 2)) return std::nullopt;
    auto& zones = ctx.session.zones;
    if (!cmd.flag(2, 3) && !cmd.flag(2, 7)) {
        // A start corner; it also forgets any end point, so the next end point adds a new zone
        // instead of reshaping the last one.
        edit.startAzimuth = cmd.azimuth;
        edit.startDistance = cmd.distance;
        edit.startSet = true;
        edit.endSet = false;
        return true;
    }
    if (cmd.flag(0, 21) && cmd.flag(2, 7)) {
        if (!RemoveZoneAt(zones, cmd.azimuth, cmd.distance)) return false;
        edit.startSet = edit.endSet = false;
        SendZoneDisplay(ctx);
        return true;
    }
    if (!cmd.flag(2, 3) || !edit.startSet) return std::nullopt;
    if (!edit.endSet) {
        if (zones.size() >= kMaxZones) return false;
        zones.push_back(MakeZone(edit.startAzimuth, edit.startDistance, cmd.azimuth, cmd.distance));
        edit.endSet = true;
    } else {
        if (zones.empty()) return false;  // the zone was drawn by another RM's session
        zones.back() = MakeZone(zones.back().a1, zones.back().d1, cmd.azimuth, cmd.distance);
    }
    SendZoneDisplay(ctx);
    return true;
}

// Command 8 target parameters: sets one group of NewTarget fields chosen by D5.
bool setTargetParameters(TickContext& ctx, EditState& edit, const CommandFields& cmd) {
    const auto& d = cmd.digits;
    Target& t = edit.newTarget;
    if (d[5] == 0 && d[4] == 0) {
        // Example: D2,D3 = 1,5 and D1,D0 = 2,7 give level 150 and course 270; the caps allow at
        // most 300 and 360.
        const int level = d[2] * 10 + d[3], course = d[1] * 10 + d[0];
        if (level > 30 || course > 36) return false;
        t.level = level * 10;
        t.course = course * 10;
    } else if (d[5] == 1) {
        const int speed = d[4] * 100 + d[3] * 10 + d[2];
        if (speed > 200) return false;
        t.speed = speed * 10;
    } else if (d[5] == 2) {
        if (d[1] < 1 || d[1] > 3 || d[0] < 1 || d[0] > 7) return false;
        t.speedClass = d[1] == 3 ? 6.4 : 1.6 * d[1];
        t.kindCode = d[0];
    } else {
        return false;
    }
    t.owner = ctx.session.targetGroup;
    // Cleared so the changed target goes to every RM again.
    t.reported = 0;
    return true;
}

// Command 7 with option C 3: steps 1-3; true when carried out. Sets `done` when the command
// ends here without the confirmation step.
bool composeTarget(TickContext& ctx, EditState& edit, const CommandFields& cmd, bool& done) {
    const int n = cmd.number();
    const bool idle = !edit.composing && !edit.editPending;
    // Deletion is the only path that sets done, so it skips the confirmation step.
    if (cmd.flag(2, 7) && validTargetNumber(n) && idle && FindTarget(ctx.server, n)) {
        edit.newTarget = Target{};
        DeleteTarget(ctx.server, n);
        done = true;
        return true;
    }
    if (!cmd.flag(2, 1) || !idle || !validTargetNumber(n)) return false;
    if (cmd.flag(0, 20)) {
        // Exactly one of bits 16 and 17 must be set, and the number must not be in use; bit 17
        // makes a marked target.
        if (cmd.flag(0, 16) == cmd.flag(0, 17) || FindTarget(ctx.server, n)) return false;
        Target t;
        t.number = n;
        t.marked = !cmd.flag(0, 16);
        t.owner = ctx.session.targetGroup;
        t.azimuth = cmd.azimuth;
        t.distance = cmd.distance;
        edit.newTarget = t;
        edit.composing = true;
        return true;
    }
    // Editing: a copy of the live target waits in newTarget until a target parameter command
    // recreates it (see RunCommand).
    edit.newTarget = Target{};
    const auto existing = FindTarget(ctx.server, n);
    if (!existing) return false;
    edit.newTarget = *existing;
    edit.newTarget.reported = 0;
    edit.editPending = true;
    return true;
}

// Command 7 with option C 0: echo editing under the Echoes mutex.
bool editEcho(TickContext& ctx, EditState& edit, const CommandFields& cmd) {
    ModelState& model = *ctx.server.model;
    const int rm = ctx.session.rmNumber;
    std::lock_guard lock(model.echoesMutex);
    auto& echoes = model.echoes;
    Echo* near =
        FindNearEcho(echoes, PolarX(cmd.azimuth, cmd.distance), PolarY(cmd.azimuth, cmd.distance));
    if (cmd.flag(0, 20)) {
        if (near || echoes.size() >= kMaxEchoes) return false;
        echoes.push_back(MakeEcho(model.nextEchoId++, cmd.azimuth, cmd.distance, rm));
        edit.lastEcho = echoes.back().id;
        return true;
    }
    if (cmd.flag(0, 21)) {
        if (!near || near->owner != 0) return false;
        near->owner = rm;
        edit.lastEcho = near->id;
        return true;
    }
    if (cmd.flag(0, 22)) return true;
    // A two-step move: one command picks the near echo, the next moves the picked echo to its own
    // point; if the picked echo is gone, the command becomes a new pick.
    if (cmd.flag(0, 23)) {
        if (Echo* picked = FindEchoById(echoes, edit.pickedEcho)) {
            MoveEcho(*picked, cmd.azimuth, cmd.distance);
            edit.pickedEcho = 0;
            return true;
        }
        edit.pickedEcho = near ? near->id : 0;
        return near != nullptr;
    }
    // Plain move: the near echo if this RM owns it, else the echo it last added or took over, if
    // it is still its own.
    if (cmd.flag(2, 0)) return false;
    Echo* target = near && near->owner == rm ? near : nullptr;
    if (!target) {
        Echo* last = FindEchoById(echoes, edit.lastEcho);
        if (last && last->owner == rm) target = last;
    }
    if (!target) return false;
    MoveEcho(*target, cmd.azimuth, cmd.distance);
    return true;
}

// The confirmation step: closes the composing and creates the target.
bool confirm(TickContext& ctx, EditState& edit, const CommandFields& cmd) {
    // Only a new target being composed is confirmed, never an edit, and only in option C 3.
    if (!cmd.flag(2, 3) || !edit.composing || edit.editPending || ctx.session.optionC != 3) {
        return false;
    }
    edit.composing = false;
    edit.newTarget.owner = ctx.session.targetGroup;
    CreateTarget(ctx.server, edit.newTarget);
    return true;
}

}  // namespace

bool RunCommand(TickContext& ctx, const CommandFields& cmd) {
    ModelState& model = *ctx.server.model;
    // Held for the whole command so the shared edit state changes in one step between sessions;
    // the queue, Targets and Echoes mutexes are taken under it.
    std::lock_guard lock(model.editMutex);
    EditState& edit = model.edit;
    const bool optionC3 = ctx.session.optionC == 3;
    bool result = false;

    if (cmd.code == 4) return stationState(ctx, cmd);
    if (cmd.code == 8 && cmd.flag(1, 4)) {
        ctx.server.mapRm.store(cmd.flag(2, 7) ? -1 : cmd.rmField);
        return true;
    }
    if (cmd.code == 8) {
        if (const auto zone = zoneDrawing(ctx, edit, cmd)) return *zone;
        if ((edit.composing || edit.editPending) && optionC3) {
            result = setTargetParameters(ctx, edit, cmd);
            if (result && edit.editPending) {
                // An edit takes effect at once: CreateTarget turns the old version into a deletion
                // marker and appends the new one.
                CreateTarget(ctx.server, edit.newTarget);
                edit.newTarget = Target{};
                edit.editPending = false;
                return true;
            }
        }
    } else if (cmd.code == 7 && optionC3) {
        bool done = false;
        result = composeTarget(ctx, edit, cmd, done);
        if (done) return result;
    } else if (cmd.code == 7 && ctx.session.optionC == 0) {
        return editEcho(ctx, edit, cmd);
    }
    // confirm runs first, whatever result holds, so one command 7 codogram can both compose and
    // confirm a target.
    return confirm(ctx, edit, cmd) || result;
}

void ApplySettings(TickContext& ctx, const Codogram& record) {
    const SettingsFields s = DecodeSettings(record);
    SessionSettings& session = ctx.session;
    session.optionA = s.optionA;
    session.mode = s.mode;
    session.optionB = s.optionB;
    session.optionC = s.optionC;
    session.targetGroup = s.targetGroup;

    QString problem;
    // Read on every settings codogram so edits take effect; a problem is noted only once per file
    // version.
    const std::array<int, 4> offsets = ReadStationOffsets(&problem);
    if (!problem.isEmpty() && ctx.note) ctx.note(problem);
    session.angleOffset = StationOffsetFor(offsets, session.rmNumber);
    if (s.mode == 3 || s.mode == 4) enqueueRepeat(ctx, EncodeSettings(s));

    SendSync(ctx, offsets);

    ModelState& model = *ctx.server.model;
    {
        // Clearing this RM's bit makes the maintenance below (when enabled) send it its group's
        // targets again; an RM outside 0-31 gives an all-ones mask that clears nothing.
        const uint32_t keep = ~ReportBit(session.rmNumber);
        std::lock_guard lock(model.targetsMutex);
        for (Target& t : model.targets) t.reported &= keep;
    }
    MaintainTargets(ctx);
}

void SendSync(TickContext& ctx, const std::array<int, 4>& offsets) {
    ctx.session.syncClockMs = ClockMs();
    const int a = ClockAngle(ctx.session.syncClockMs);
    if (!ctx.sendText) return;
    QByteArray line("SYNC");
    // Example: at 12500 ms the angle is 90, and offsets 0 10 20 30 give "SYNC 90 100 110 120"; the
    // sums are not reduced below 360.
    for (int offset : offsets) line += ' ' + QByteArray::number(a + offset);
    ctx.sendText(line);
}

void InterpretCodogram(TickContext& ctx, const Codogram& record) {
    if (!IsWellFormed(record)) return;
    const int kind = GetKind(record);
    if (kind == kSettings) {
        ApplySettings(ctx, record);
        return;
    }
    if (kind != kCommand) return;
    const CommandFields cmd = DecodeCommand(record);
    // The mode is stored even for modes 3 and 4, which are only repeated, never carried out or
    // answered.
    ctx.session.mode = cmd.mode;
    if (cmd.mode == 3 || cmd.mode == 4) {
        enqueueRepeat(ctx, EncodeCommand(cmd));
        return;
    }
    const bool carried = RunCommand(ctx, cmd);
    // Every other command gets an answer at its own point saying whether it was carried out.
    enqueue(ctx, MakeAnswerCodogram(cmd.azimuth, cmd.distance, carried, ctx.session.rmNumber));
}

}  // namespace kr
