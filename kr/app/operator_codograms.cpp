/*
 * Turns the operator's point and line inputs into codograms by handing them to the shared point
 * and line builders.
 */
#include "kr/app/operator_codograms.h"

#include "wire/fields.h"

namespace kr {

Codogram MakeOperatorPoint(const OperatorPoint& p) {
    return MakePointCodogram(p.angle, p.len, {'0', '1', '2', '3', 0}, p.rm, p.rotation, p.large,
                             /*second=*/true, kPolarForm);
}

Codogram MakeOperatorLine(const OperatorLine& l) {
    if (l.form == LineForm::kNone) return Codogram();
    // Any form value other than kPolarForm makes the builder use Cartesian, so 1 stands for
    // Decart.
    return MakeLineCodogram(l.startAx, l.startDy, l.angle, l.length, l.rm, l.lineType, l.lighting,
                            l.form == LineForm::kPolar ? kPolarForm : 1);
}

}  // namespace kr
