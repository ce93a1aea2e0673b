#include "trainer/ui/drag_anchor.h"

#include "trainer/ui/widgets.h"

namespace trainer {

void makeDragHandle(QWidget* handle, QWidget* window, DragAnchor& anchor) {
    onMouseDown(handle, [&anchor](QPoint cursor) { anchor.start(cursor); });
    onMouseMove(handle, [window, &anchor](QPoint cursor) {
        const QPoint moved = anchor.step(cursor);
        if (!moved.isNull()) window->move(window->pos() + moved);
    });
    onMouseUp(handle, [&anchor](QPoint) { anchor.clear(); });
}

}  // namespace trainer
