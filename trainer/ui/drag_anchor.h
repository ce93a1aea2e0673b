// DragAnchor: the cursor's screen position at the last step of a window drag, none while no
// drag is in progress. Mouse-down on a drag handle starts it, every mouse move returns how far
// the window must follow, mouse-up ends it. Plain value; UI thread only.
#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace trainer {

class DragAnchor {
public:
    void start(QPoint cursor) { anchor_ = cursor; }
    void clear() { anchor_.reset(); }
    bool active() const { return anchor_.has_value(); }
    // The anchor as the window keeps it: (-1, -1) while no drag is in progress.
    QPoint point() const { return anchor_.value_or(QPoint(-1, -1)); }

    // The cursor's movement since the last step (the window moves by it) and the cursor
    // becomes the new anchor; no movement when no drag is in progress.
    QPoint step(QPoint cursor) {
        if (!anchor_) return {};
        const QPoint moved = cursor - *anchor_;
        anchor_ = cursor;
        return moved;
    }

private:
    std::optional<QPoint> anchor_;
};

// Makes `handle` drag `window` with `anchor`: any mouse button down anchors the drag, each
// move moves the window by the cursor's movement since the anchor, release ends the drag.
void MakeDragHandle(QWidget* handle, QWidget* window, DragAnchor& anchor);

}  // namespace trainer
