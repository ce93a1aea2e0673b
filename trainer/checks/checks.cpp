#include "trainer/checks/checks.h"

namespace trainer {

int RunRecognizers(Console&) { return 0; }
void TransferOrRegister(Console&) {}

}  // namespace trainer
