// Shows a recording again without KR: its blocks go into a scene at the times they arrived,
// at 1x, 4x or 16x, with pause and seeking. The scene's clock is the position in the
// recording, so the sweep, the ageing of echoes and the answers run as they did, only
// faster. Seeking back starts again from the nearest checkpoint (a copy of the scene every
// 10 s of the recording, taken the first time playing passes it). A damaged or cut-short
// recording plays up to the damage and says where it stops. Main thread.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "rm/recording.h"
#include "rm/scene.h"

namespace rm {

inline constexpr int kReplaySpeeds[] = {1, 4, 16};
inline constexpr qint64 kReplayCheckpointMs = 10000;
inline constexpr int kReplayStepMs = 40;

// The position in a recording as the wall clock runs, at a speed, paused or not. Pure.
class ReplayClock {
public:
    qint64 position(qint64 wallMs) const;
    void setSpeed(int speed, qint64 wallMs);
    void setPaused(bool paused, qint64 wallMs);
    void seek(qint64 positionMs, qint64 wallMs);
    int speed() const { return speed_; }
    bool isPaused() const { return paused_; }

private:
    qint64 basePosition_ = 0;
    qint64 baseWall_ = 0;
    int speed_ = 1;
    bool paused_ = false;
};

// "1:02:03" for a time in ms.
QString ReplayTimeText(qint64 ms);

class Replay : public QObject {
    Q_OBJECT
public:
    explicit Replay(Scene& scene, QObject* parent = nullptr);

    // Reads the header and goes through the recording once for its length and damage;
    // false and why when it cannot be played at all.
    bool open(const QString& path, QString* error);
    const RecordingHeader& header() const { return header_; }
    // "drill.krrec (RM 1, recorded 2026-12-09 13:23:46 UTC)".
    QString description() const;
    // The recording's end: its last entry, or the last one before the damage.
    qint64 durationMs() const { return durationMs_; }
    // Where and why the recording stops early; empty for a whole one.
    const QString& damage() const { return damage_; }
    qint64 entries() const { return entries_; }

    // The position, as the scene's clock.
    qint64 nowMs() const;
    int speed() const { return clock_.speed(); }
    bool isPaused() const { return clock_.isPaused(); }

    // Plays from the current position.
    void start();
    void setSpeed(int speed);
    void setPaused(bool paused);
    void seek(qint64 positionMs);
    // Applies every entry up to `positionMs` (back to a checkpoint first when it lies
    // before the position reached). The timer calls it; tests and benchmarks may too.
    void advanceTo(qint64 positionMs);

Q_SIGNALS:
    void sceneChanged(unsigned changes);
    void positionChanged(qint64 positionMs);
    void statusChanged(const QString& status);

private:
    struct Checkpoint {
        qint64 atMs;
        qint64 offset, entries;
        Scene scene;
        QString linkText;
    };
    unsigned apply(const RecordedEntry& entry);
    unsigned rewindTo(qint64 positionMs);
    void step();
    void updateStatus();
    qint64 wallMs() const { return wall_.elapsed(); }

    Scene& scene_;
    QString path_;
    QFile file_;
    std::unique_ptr<RecordingReader> reader_;
    RecordingHeader header_;
    qint64 durationMs_ = 0;
    qint64 entries_ = 0;
    QString damage_;
    std::optional<RecordedEntry> pending_;  // read, not yet due
    std::vector<Checkpoint> checkpoints_;
    qint64 positionMs_ = 0;
    ReplayClock clock_;
    QElapsedTimer wall_;
    QTimer timer_;
    QString linkText_;  // the recorded link's state at the position
    QString status_;
    bool atEndShown_ = false;
};

}  // namespace rm
