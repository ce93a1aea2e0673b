// A status bar label that gives way when the bar is short (a small window, a scale of 2): it
// shows as much of its text as fits, ending in "…", and the whole text as its tooltip. text()
// stays the whole text.
#pragma once

#include <QLabel>

namespace rm {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // Shown whole up to this width before it gives way (the more important parts of a bar).
    void setLeastWidth(int pixels) { least_ = pixels; updateGeometry(); }
    // The text as it fits the label's width now.
    QString shownText() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    int least_ = 0;
};

}  // namespace rm
