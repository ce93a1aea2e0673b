// The lamp engine: one tick of lamps_timer turns ConsoleState into lamp pictures, plays a
// running check and feeds the print window's paper. (Placeholder until the engine lands.)
#pragma once

#include "trainer/console/console.h"

namespace trainer {

// lamps_timerTimer's work: ComputeLampLevels, UpdateParityLamps, the dark override,
// RenderLamps. Throws common::FileError when a lamp picture cannot be loaded.
void LampsTick(Console& c);

}  // namespace trainer
