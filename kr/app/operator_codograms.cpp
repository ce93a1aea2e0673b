#include "kr/app/operator_codograms.h"

namespace kr {

// TODO(kr-model): call MakePointCodogram / MakeLineCodogram once the builders are on main.
Codogram MakeOperatorPoint(const OperatorPoint& p) {
    Codogram c;
    SetKind(c, kPoint);
    c.rm = p.rm;
    return c;
}

Codogram MakeOperatorLine(const OperatorLine& l) {
    Codogram c;
    if (l.form == LineForm::kNone) return c;
    SetKind(c, kLine);
    c.rm = l.rm;
    return c;
}

}  // namespace kr
