// Placeholder model: does nothing until targets, echoes and the interpreter are built.
#include "kr/model/model_hooks.h"

namespace kr {

struct ModelState {};

std::shared_ptr<ModelState> MakeModelState() { return std::make_shared<ModelState>(); }
void InterpretCodogram(TickContext&, const Codogram&) {}
void MaintainTargets(TickContext&) {}
void RunSweep(TickContext&, int) {}

}  // namespace kr
