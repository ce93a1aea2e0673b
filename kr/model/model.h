// Operations on the shared model used by the interpreter and by a session's tick. Each takes
// the locks it needs in the order of model_state.h; none may be called with targetsMutex or
// echoesMutex already held.
#pragma once

#include <optional>

#include "kr/model/model_state.h"
#include "kr/model/server_state.h"

namespace kr {

// Target operations (queue mutex, then Targets mutex).
// Gives existing targets with the same number the deletion marker, then appends the target
// with `updated` = now and `reported` cleared.
void CreateTarget(ServerState& server, Target target);
// Turns target n into the deletion marker (reset, number kept, owner kept so that the RMs
// that show it receive the deletion); false when there is no such target.
bool DeleteTarget(ServerState& server, int number);
// The first live target (not a deletion marker) with that number.
std::optional<Target> FindTarget(ServerState& server, int number);

// Zone display of the session's zones, appended to the outgoing queue.
void SendZoneDisplay(TickContext& ctx);

// Per-tick entries. `angle` is the full sweep angle (clock angle plus the session's offset).
void BeamOnTargets(TickContext& ctx, int angle);
void GenerateEchoes(TickContext& ctx, int angle);
// Maintenance proper, without the configuration check.
void MaintainTargetsNow(TickContext& ctx);

// The sweep angle of the clock alone: (ms * 36 / 1000) mod 360.
int ClockAngle(qint64 clockMs);

// Bit of RM rm in `reported` (0 for numbers without a bit).
uint32_t ReportBit(int rm);

}  // namespace kr
