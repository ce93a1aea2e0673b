// The application icons of the installed programs (menu entries and windows), drawn in code
// like the rest of the artwork: one drawing per icon, rendered as PNG at the usual theme sizes
// and written once more as SVG. Used by the trainer_artgen tool at build time.
#pragma once

#include <QString>

namespace artwork {

// Writes <dir>/hicolor/<n>x<n>/apps/<icon>.png for n in 16..256 and
// <dir>/hicolor/scalable/apps/<icon>.svg for each icon (kr1-trainer, kr1-server,
// kr1-rm-scope). Returns false and sets *error on the first failure.
bool WriteIcons(const QString& dir, QString* error);

}  // namespace artwork
