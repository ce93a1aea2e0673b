// The interpreter of the settings and command codograms an RM sends (InterpretCodogram in
// model_hooks.h is its entry). Runs on the ticking session's thread under its session lock;
// takes editMutex for a whole command, then the queue, Targets and Echoes mutexes as needed.
#pragma once

#include "kr/model/server_state.h"
#include "wire/rm_codograms.h"

namespace kr {

// Applies a settings codogram to the session: fields, angle offset, the mode 3/4 answer, the
// SYNC line, the RM's `reported` bits cleared, then target maintenance.
void ApplySettings(TickContext& ctx, const Codogram& record);
// Carries out a decoded command (modes other than 3 and 4); true when carried out.
bool RunCommand(TickContext& ctx, const CommandFields& cmd);

}  // namespace kr
