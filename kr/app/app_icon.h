// KR's program icon, drawn at start-up: a radar scope with range rings, a sweep and echoes.
// Main thread only (needs a QGuiApplication).
#pragma once

#include <QIcon>

namespace kr {

QIcon MakeProgramIcon();

}  // namespace kr
