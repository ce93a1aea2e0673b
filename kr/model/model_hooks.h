// The model's entry points that a session's Tick calls, in this order: the interpreter for
// each incoming record of its RM, target maintenance, then the sweep (beam on targets and
// echo generator). All run on the ticking session's thread under its session lock.
#pragma once

#include <array>
#include <memory>

#include "kr/model/server_state.h"

namespace kr {

// Interprets one record received from the session's RM (settings, commands); others dropped.
void InterpretCodogram(TickContext& ctx, const Codogram& record);
// Sends the SYNC line "SYNC s1 s2 s3 s4" (each the clock's sweep angle plus an offset of
// stations.txt) and notes the clock in the session's sync clock.
void SendSync(TickContext& ctx, const std::array<int, 4>& offsets);
// Moves and reports the targets of the session's target group, when the device
// configuration enables it.
void MaintainTargets(TickContext& ctx);
// Beam test on targets, then the echo generator, at sweep angle `angle` (degrees): the
// caller passes ClockAngle(ClockMs()) + ctx.session.angleOffset (ClockAngle in model.h).
void RunSweep(TickContext& ctx, int angle);

}  // namespace kr
