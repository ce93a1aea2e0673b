// The codograms the operator makes in the main dialog: the point of "Generate" and the line
// of "GenerateLine", built with the model's point and line builders. Pure; any thread.
#pragma once

#include "wire/codogram.h"

namespace kr {

struct OperatorPoint {
    double angle = 0;     // azimuth, degrees
    double len = 50.0;    // distance
    double rotation = 0;  // degrees
    bool large = false;
    int rm = 2;
};

// How the start of a line is given: the "Polar" or "Decart" radio button, or neither.
enum class LineForm { kNone, kPolar, kCartesian };

struct OperatorLine {
    double startAx = 0;  // starting azimuth or X
    double startDy = 0;  // starting distance or Y
    double angle = 0;    // degrees
    double length = 0;
    int lineType = 0;  // 0-7
    bool lighting = false;
    int rm = 2;
    LineForm form = LineForm::kNone;
};

// A polar point with the text "0123", the second flag set and the given rotation and size.
Codogram MakeOperatorPoint(const OperatorPoint& p);
// A line in the chosen form; with no form chosen, a fresh record (all '0', tag 2).
Codogram MakeOperatorLine(const OperatorLine& l);

}  // namespace kr
