// The replay's controls at the foot of rm-scope's window: play and pause, the speed (1x, 4x,
// 16x), a time slider over the whole recording and the position as "0:01:05 / 0:10:00"
// (", damaged" after it when the recording stops early; where, in its tool tip).
#pragma once

#include <QToolBar>

class QLabel;
class QSlider;
class QToolButton;

namespace rm {

class Replay;

class ReplayBar : public QToolBar {
    Q_OBJECT
public:
    ReplayBar(Replay& replay, QWidget* parent = nullptr);

private:
    void showPosition(qint64 positionMs);
    void showPlaying();

    Replay& replay_;
    QToolButton* play_;
    QSlider* slider_;
    QLabel* time_;
};

}  // namespace rm
