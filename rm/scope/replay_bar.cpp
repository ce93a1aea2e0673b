/*
 * Wires the bar's play button, speed actions and slider to a Replay held by reference, and follows
 * the replay back through its positionChanged and statusChanged signals. User actions call the
 * replay, and the replay's signals update the widgets. While the slider is set from code its own
 * signal is blocked, so a position update is not taken for a seek.
 */
#include "rm/scope/replay_bar.h"

#include <QActionGroup>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "rm/replay.h"

namespace rm {

ReplayBar::ReplayBar(Replay& replay, QWidget* parent)
    : QToolBar(tr("Replay"), parent), replay_(replay) {
    setObjectName(QStringLiteral("replay_bar"));
    setMovable(false);
    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("replay_play"));
    play_->setToolTip(tr("Play or pause the recording"));
    addWidget(play_);
    connect(play_, &QToolButton::clicked, this, [this] {
        // The label changes at once rather than waiting for statusChanged.
        replay_.setPaused(!replay_.isPaused());
        showPlaying();
    });
    auto* speeds = new QActionGroup(this);
    for (int speed : kReplaySpeeds) {
        QAction* action = addAction(tr("%1×").arg(speed));
        action->setObjectName(QStringLiteral("replay_speed_%1").arg(speed));
        action->setCheckable(true);
        action->setChecked(speed == replay_.speed());
        speeds->addAction(action);
        connect(action, &QAction::triggered, this, [this, speed] { replay_.setSpeed(speed); });
    }
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("replay_slider"));
    // Slider values are ints, so a duration past INT_MAX milliseconds ends the slider at INT_MAX.
    slider_->setRange(0, int(std::min<qint64>(replay_.durationMs(), INT_MAX)));
    slider_->setSingleStep(1000);
    slider_->setPageStep(10000);
    addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // It seeks only when the value differs from the replay's position, so a value that matches
        // where the replay already is causes no seek.
        if (value != int(replay_.nowMs())) replay_.seek(value);
    });
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("replay_time"));
    time_->setToolTip(replay_.damage());  // where a damaged recording stops, in full
    addWidget(time_);
    connect(&replay_, &Replay::positionChanged, this, &ReplayBar::showPosition);
    connect(&replay_, &Replay::statusChanged, this, &ReplayBar::showPlaying);
    showPosition(replay_.nowMs());
    showPlaying();
}

void ReplayBar::showPosition(qint64 positionMs) {
    // While the user holds the slider, position updates leave it alone so it does not jump under
    // the pointer; the time text still updates.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(int(positionMs));
    }
    time_->setText(QStringLiteral(" %1 / %2%3 ")
                       .arg(ReplayTimeText(positionMs), ReplayTimeText(replay_.durationMs()),
                            replay_.damage().isEmpty() ? QString() : tr(", damaged")));
}

void ReplayBar::showPlaying() {
    play_->setText(replay_.isPaused() ? tr("Play") : tr("Pause"));
}

}  // namespace rm
