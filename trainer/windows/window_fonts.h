// Fonts of the check menus and the help window: a face given by its cell height (ascent plus
// descent, the way the window definitions size their fonts) rather than its em size, with a
// metric-compatible substitute when the named face is not installed. UI thread only.
#pragma once

#include <QFont>
#include <QString>

namespace trainer {

// The first installed family of `family`, its usual substitutes and the plain sans faces.
QString InstalledFamily(const QString& family);

// A font of the installed family whose cell height is as close to `cellHeight` pixels as
// possible without exceeding it.
QFont FontWithCellHeight(const QString& family, int cellHeight, bool bold);

}  // namespace trainer
