/*
 * Wires a handle's mouse events to a DragAnchor so that dragging the handle moves another window.
 */
#include "trainer/ui/drag_anchor.h"

#include "trainer/ui/widgets.h"

namespace trainer {

void MakeDragHandle(QWidget* handle, QWidget* window, DragAnchor& anchor) {
    // The lambdas capture the anchor by reference, so it must outlive the handle.
    OnMouseDown(handle, [&anchor](QPoint cursor) { anchor.start(cursor); });
    OnMouseMove(handle, [window, &anchor](QPoint cursor) {
        const QPoint moved = anchor.step(cursor);
        if (!moved.isNull()) window->move(window->pos() + moved);
    });
    OnMouseUp(handle, [&anchor](QPoint) { anchor.clear(); });
}

}  // namespace trainer
