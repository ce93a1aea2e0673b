// The marks of a guided exercise on the console window: a glowing frame round each control
// the trainee should use next, drawn over the console by a see-through layer that takes no
// clicks and leaves the console's pictures as they are. Vector drawing, so the frames are
// sharp at every screen scale. UI thread only.
#pragma once

#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

namespace trainer {

class ConsoleMarks : public QWidget {
    Q_OBJECT
public:
    // A layer over the whole of `console`, kept on top of its controls.
    explicit ConsoleMarks(QWidget* console);

    // Marks the named controls (objectNames of the console's widgets); an empty list clears.
    void setMarks(const QStringList& controls);
    const QList<QRect>& markedRects() const { return rects_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList controls_;
    QList<QRect> rects_;
};

}  // namespace trainer
