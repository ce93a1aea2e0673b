// Start-up of the trainer: the fifteen windows, created once in a fixed order (the console
// window first and shown, all others hidden), and their end. UI thread only.
#pragma once

#include "trainer/console/console.h"

namespace trainer {

// Creates the fifteen windows in order and shows Main_form (centred on the desktop).
void CreateWindows(Console& console);
// Destroys them (program end, or between tests).
void DestroyWindows();

}  // namespace trainer
