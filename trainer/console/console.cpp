/*
 * Changes the blink flag and, when a console window is attached, its lamp timer together.
 */
#include "trainer/console/console.h"

namespace trainer {

void SetFastBlink(Console& c) {
    c.state.FastBlink = 1;
    if (c.view) c.view->setLampTimerInterval(kFastBlinkMs);
}

void SetNormalBlink(Console& c) {
    c.state.FastBlink = 0;
    if (c.view) c.view->setLampTimerInterval(kNormalBlinkMs);
}

}  // namespace trainer
