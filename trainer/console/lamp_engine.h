// The lamp engine: one tick of lamps_timer turns ConsoleState into lamp pictures, plays a
// running check (blink patterns, one step per tick or per accepted ПУСК in step mode, the end
// of the run) and feeds the print window's paper. Pictures are loaded only for lamps whose
// level changed, except the lit parity lamps, which are repainted on every tick.
// UI thread only; the console window calls LampsTick from its timer through a TickGuard.
#pragma once

#include <QString>

#include "trainer/console/console.h"

namespace trainer {

// Paper rise of the print window per advancing tick, in pixels.
inline constexpr int kPaperStepPx = 6;

// lamps_timerTimer's work: ComputeLampLevels, UpdateParityLamps, the dark override,
// RenderLamps. Throws common::FileError when a lamp picture cannot be loaded; the tick ends
// there with the state changes made so far kept.
void LampsTick(Console& c);

// The steps of one tick, in that order.
void ComputeLampLevels(Console& c);
void UpdateParityLamps(Console& c);
void RenderLamps(Console& c);

// The picture file of a lamp at a level ("../Img/Photo/lamp_A....bmp"; green ones for the
// parity lamps 32..35), or an empty string for a level without picture.
QString LampPicture(int lamp, const Line& level);

}  // namespace trainer
