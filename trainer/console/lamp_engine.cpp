#include "trainer/console/lamp_engine.h"

namespace trainer {

void LampsTick(Console&) {}

}  // namespace trainer
