/*
 * Plays a recording into the caller's scene. ReplayClock turns elapsed wall time into a recording
 * position at the chosen speed, a 40 ms timer calls step, and advanceTo feeds every entry due by
 * that position to the scene through apply. open reads the whole file once for its duration and
 * damage, then returns the reader to the first entry. Checkpoints, each a copy of the scene, link
 * text and reader position at a 10 s boundary, are added as playing first passes them; moving back
 * restores the latest one at or before the target and reads forward from it. The status text is
 * rebuilt on changes and emitted only when it differs.
 */
#include "rm/replay.h"

#include <QDateTime>
#include <QFileInfo>

namespace rm {

qint64 ReplayClock::position(qint64 wallMs) const {
    // Running, the position grows by speed ms per wall ms: base 5000 at wall 1000 with speed 4
    // gives 7000 at wall 1500.
    return paused_ ? basePosition_ : basePosition_ + (wallMs - baseWall_) * speed_;
}

void ReplayClock::setSpeed(int speed, qint64 wallMs) {
    // Rebasing at the current position first keeps the position continuous; only its rate changes
    // from here.
    seek(position(wallMs), wallMs);
    speed_ = speed;
}

void ReplayClock::setPaused(bool paused, qint64 wallMs) {
    // Rebasing first freezes the position where it is on pausing, and on resuming continues from
    // it instead of jumping over the paused time.
    seek(position(wallMs), wallMs);
    paused_ = paused;
}

void ReplayClock::seek(qint64 positionMs, qint64 wallMs) {
    basePosition_ = positionMs;
    baseWall_ = wallMs;
}

QString ReplayTimeText(qint64 ms) {
    // Negative times show as 0:00:00; 3723000 ms is 3723 s, shown as 1:02:03. Hours do not wrap.
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

Replay::Replay(Scene& scene, QObject* parent) : QObject(parent), scene_(scene) {
    wall_.start();
    timer_.setInterval(kReplayStepMs);
    connect(&timer_, &QTimer::timeout, this, &Replay::step);
}

bool Replay::open(const QString& path, QString* error) {
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file_.errorString());
        return false;
    }
    reader_ = std::make_unique<RecordingReader>(file_);
    if (!reader_->isValid()) {
        if (error) *error = path + QStringLiteral(": ") + reader_->error();
        return false;
    }
    // The loop below reads every entry once: durationMs_ ends at the last good entry's time and
    // the reader stops at any damage.
    header_ = reader_->header();
    while (const auto entry = reader_->next()) durationMs_ = entry->atMs;
    entries_ = reader_->entries();
    if (!reader_->damage().isEmpty()) {
        damage_ = QStringLiteral("the recording stops at %1, %2")
                      .arg(ReplayTimeText(durationMs_), reader_->damage());
    }
    // Back to the first entry with no previous time, so playing starts from the beginning.
    reader_->seek(kRecordingHeaderBytes, 0, 0);
    // Assigns into the caller's scene object, resetting the shown scene for this recording's RM.
    scene_ = Scene(header_.rm);
    linkText_ = tr("not connected yet");
    // With this checkpoint at 0, rewindTo finds one at or before any position from 0 on.
    checkpoints_.push_back({0, kRecordingHeaderBytes, 0, scene_, linkText_});
    // Opened paused; start() or setPaused(false) sets it going.
    clock_.setPaused(true, wallMs());
    updateStatus();
    return true;
}

qint64 Replay::nowMs() const {
    // The clock runs past both ends; the position reported is held within the recording.
    return std::clamp<qint64>(clock_.position(wallMs()), 0, durationMs_);
}

void Replay::start() {
    setPaused(false);
}

void Replay::setSpeed(int speed) {
    clock_.setSpeed(speed, wallMs());
    updateStatus();
}

void Replay::setPaused(bool paused) {
    // Played to the end, "play" starts again from the beginning.
    if (!paused && positionMs_ >= durationMs_) seek(0);
    clock_.setPaused(paused, wallMs());
    // The timer is only started here; pausing leaves it running, and step() returns early while
    // nothing moves.
    if (!paused) timer_.start();
    updateStatus();
}

void Replay::seek(qint64 positionMs) {
    // Clamped so a seek outside lands on the start or end; the scene follows at once instead of on
    // the next tick.
    positionMs = std::clamp<qint64>(positionMs, 0, durationMs_);
    clock_.seek(positionMs, wallMs());
    advanceTo(positionMs);
}

void Replay::step() {
    const qint64 at = clock_.position(wallMs());
    if (clock_.isPaused() && at == positionMs_) return;  // nothing moves: nothing to repaint
    // Reaching the end while playing pins the clock there and pauses it, so a later play starts
    // over from 0.
    if (at >= durationMs_ && !clock_.isPaused()) {
        clock_.seek(durationMs_, wallMs());
        clock_.setPaused(true, wallMs());
    }
    advanceTo(std::min(at, durationMs_));
}

unsigned Replay::rewindTo(qint64 positionMs) {
    // Walks back from the newest checkpoint to the last one not after the target: with checkpoints
    // at 0, 10000 and 20000, a target of 15000 picks 10000.
    auto it = checkpoints_.end();
    while (it != checkpoints_.begin() && std::prev(it)->atMs > positionMs) --it;
    const Checkpoint& c = *std::prev(it);
    scene_ = c.scene;
    // A pending entry was read past the checkpoint and would be out of place once the reader moves
    // back.
    pending_.reset();
    linkText_ = c.linkText;
    // The times were checked on opening: from a checkpoint on they only grow.
    reader_->seek(c.offset, c.entries, 0);
    positionMs_ = c.atMs;
    // All change bits, since the whole scene was replaced.
    return ~0u;
}

void Replay::advanceTo(qint64 positionMs) {
    if (!reader_) return;
    const QString linkBefore = linkText_;
    // Going back restores a checkpoint first, and the entries from it up to the target are applied
    // again below.
    unsigned changes = positionMs < positionMs_ ? rewindTo(positionMs) : Scene::kNothing;
    for (;;) {
        // An entry read but not yet due stays in pending_ across calls, since the reader cannot
        // give it back.
        if (!pending_) pending_ = reader_->next();
        if (!pending_ || pending_->atMs > positionMs) break;
        // Rounds down to a 10 s boundary: an entry at 23456 ms, with the newest checkpoint at
        // 10000, adds one at 20000 before this entry is applied.
        const qint64 checkpointAt = pending_->atMs / kReplayCheckpointMs * kReplayCheckpointMs;
        if (checkpointAt > checkpoints_.back().atMs) {
            // The scene now holds everything before checkpointAt and nothing after it.
            const qint64 offset = reader_->offset() - kRecordedEntryHeaderBytes - pending_->payload.size();
            // The offset is this entry's start and the count excludes it, so reading from the
            // checkpoint repeats it.
            checkpoints_.push_back({checkpointAt, offset, reader_->entries() - 1, scene_, linkText_});
        }
        changes |= apply(*pending_);
        pending_.reset();
    }
    positionMs_ = positionMs;
    // The scene is aged to the position on every call, even when no entry was due.
    changes |= scene_.age(positionMs);
    if (changes != Scene::kNothing) Q_EMIT sceneChanged(changes);
    Q_EMIT positionChanged(positionMs);
    // The status depends on the link text and on being at the end, so it is rebuilt only when
    // either changed.
    if (linkText_ != linkBefore || (positionMs >= durationMs_) != atEndShown_) updateStatus();
}

unsigned Replay::apply(const RecordedEntry& entry) {
    switch (entry.kind) {
        case RecordedEntry::kBlock:
            // A block reports its own change bits, with its recorded time as the scene's clock.
            return scene_.apply(entry.payload, entry.atMs);
        case RecordedEntry::kRegistered:
            linkText_ = tr("connected");
            break;
        case RecordedEntry::kLost:
            linkText_ = tr("not connected: %1").arg(QString::fromUtf8(entry.payload));
            break;
    }
    // A link registered or lost clears the scene and reports every change bit.
    scene_.clear();
    return ~0u;
}

QString Replay::description() const {
    return tr("%1 (RM %2, recorded %3 UTC)")
        .arg(QFileInfo(path_).fileName())
        .arg(header_.rm)
        .arg(QDateTime::fromMSecsSinceEpoch(header_.startedMsSinceEpoch, Qt::UTC)
                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void Replay::updateStatus() {
    // Being at the end is shown in place of paused or playing.
    QString status = tr("replay %1 at %2×: KR %3")
                         .arg(positionMs_ >= durationMs_ ? tr("at the end")
                              : clock_.isPaused()        ? tr("paused")
                                                         : tr("playing"))
                         .arg(clock_.speed())
                         .arg(linkText_);
    if (!damage_.isEmpty()) status += QStringLiteral("; ") + damage_;
    // Remembered so that advanceTo can tell when the end state changes.
    atEndShown_ = positionMs_ >= durationMs_;
    // Emitted only when the text differs from the last one sent.
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}

}  // namespace rm
