/*
 * Finds a window by objectName among the application's top-level widgets and returns the first
 * match, or nullptr.
 */
#include "trainer/ui/window_lookup.h"

#include <QApplication>
#include <QWidget>

namespace trainer {

QWidget* TopLevelWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) return window;
    }
    return nullptr;
}

}  // namespace trainer
