// Finding one of the program's windows by its name (the objectName every window carries), for
// windows that only need another window as a plain widget: its position, or to enable or hide
// it. Going by name keeps the windows from including one another. UI thread only.
#pragma once

#include <QString>

class QWidget;

namespace trainer {

// The top-level window named `name`, or nullptr when there is none.
QWidget* TopLevelWindow(const QString& name);

}  // namespace trainer
