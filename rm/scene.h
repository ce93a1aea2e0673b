// The scope's scene: what an RM has on its plan display, built from the blocks KR sends and
// aged by the clock. Map and operator lines and points stay until cleared; targets stay
// until KR sends their deletion marker; echoes stay while KR keeps sending them (KR sends an
// echo on every pass of the beam, so one not sent for more than a turn is gone); the test
// pattern is what the last tick in mode 4 carried; the zone outline is the last one KR drew;
// answers show for a moment at the command's position. Every list is capped, so a flood of
// codograms cannot grow it without end. Plain C++; one scene per connection, used from one
// thread. Times are milliseconds of one monotonic clock, given by the caller.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <optional>
#include <vector>

#include "rm/decoder.h"
#include "wire/codogram.h"

namespace rm {

inline constexpr size_t kMaxSceneLines = 4096;
inline constexpr size_t kMaxScenePoints = 1024;
inline constexpr size_t kMaxSceneEchoes = 2048;
inline constexpr size_t kMaxZoneSegments = 512;
inline constexpr size_t kMaxAnswerMarks = 64;
inline constexpr size_t kMaxTrack = 24;  // earlier positions kept per target
// The timed trail of each target: every position it had in the last ten minutes.
inline constexpr qint64 kMaxTrailMs = 600000;
inline constexpr size_t kMaxTrailPoints = 1200;

inline constexpr double kSweepDegreesPerSecond = 36.0;
// KR starts sending an echo when the beam reaches it, 60 degrees before the angle it names
// in SYNC; the scope draws its sweep line there.
inline constexpr double kSweepLineBehindSync = 60.0;
// Zone outline points carry their azimuth 90 degrees ahead of the zone itself.
inline constexpr double kZoneOutlineTurn = 90.0;
inline constexpr qint64 kTurnMs = 10000;
inline constexpr qint64 kEchoGoneMs = kTurnMs + 2000;
inline constexpr qint64 kAnswerShownMs = 2500;
inline constexpr qint64 kTestPatternHeldMs = 1000;
// Lines are held for their tick: the test pattern of mode 4 arrives before that tick's
// kind-9 marker. Lines of a tick without markers join the map after this long.
inline constexpr qint64 kLineHeldMs = 300;

struct SceneLine {
    double x1, y1, x2, y2;  // Cartesian, x along azimuth 0, y along azimuth 90
    int type;
    bool lighting;
};

struct ScenePoint {
    Position at;
    QByteArray text;  // up to five characters, trailing NULs removed
    double rotation;
    bool large;
};

struct TrailPoint {
    Position at;
    qint64 ms;  // when KR reported it there
};

struct SceneTarget {
    int number = 0;
    Position at;
    bool marked = false;
    int speedCode = 0;
    int kindCode = 0;
    qint64 updatedMs = 0;
    std::deque<Position> track;  // earlier positions, oldest first
    std::deque<TrailPoint> trail;  // earlier positions of the last kMaxTrailMs, oldest first
};

// Course (degrees, 0 north, clockwise) and speed (distance units per 1000 s) as the target's
// last reports show them; KR's target codogram carries neither.
struct TargetMotion {
    double course = 0, speed = 0;
};
std::optional<TargetMotion> EstimatedMotion(const SceneTarget& t);

struct SceneEcho {
    Position at;
    EchoAge age = EchoAge::Young;
    qint64 firstMs = 0, lastMs = 0;
};

// One segment of the zone outline, turned back into the zones' own azimuths: the sector
// from `fromAzimuth` clockwise to `toAzimuth` (all the way round when they are equal),
// between the two distances.
struct ZoneSegment {
    double fromAzimuth, toAzimuth, nearDistance, farDistance;
};

struct AnswerMark {
    Position at;
    bool carriedOut;
    qint64 atMs;
};

class Scene {
public:
    // What a call changed, for repainting only what is needed.
    enum Change : unsigned {
        kNothing = 0,
        kMapChanged = 1,
        kTargetsChanged = 2,
        kEchoesChanged = 4,
        kZonesChanged = 8,
        kAnswersChanged = 16,
        kStatusChanged = 32,
        kSweepChanged = 64,
        kTestChanged = 128,
    };

    // The RM whose SYNC angle turns the sweep (RM 5 and others use the first).
    explicit Scene(int rm = 1) : rm_(rm) {}
    void setRm(int rm) { rm_ = rm; }

    // One block payload from KR: a codogram, a SYNC line, or a text (ignored).
    unsigned apply(const QByteArray& payload, qint64 nowMs);
    unsigned applyCodogram(const kr::Codogram& c, qint64 nowMs);
    // Drops what has aged out and lets held lines join the map.
    unsigned age(qint64 nowMs);
    // Everything goes: a new connection starts an empty scene.
    void clear();
    // Only the map lines and points.
    void clearMap();

    // The sweep line's azimuth now; nothing before the first SYNC line.
    std::optional<double> sweepAzimuth(qint64 nowMs) const;

    const std::vector<SceneLine>& lines() const { return lines_; }
    const std::vector<SceneLine>& testPattern() const { return testPattern_; }
    const std::vector<ScenePoint>& points() const { return points_; }
    const std::map<int, SceneTarget>& targets() const { return targets_; }
    const QHash<quint64, SceneEcho>& echoes() const { return echoes_; }
    const std::vector<ZoneSegment>& zones() const { return zones_; }
    const std::deque<AnswerMark>& answers() const { return answers_; }

    std::optional<std::array<bool, 5>> connectedRms() const { return connectedRms_; }
    std::optional<qint64> uptimeSeconds() const { return uptime_; }
    const QString& lastSync() const { return lastSync_; }
    std::optional<bool> lastAnswer() const { return lastAnswer_; }
    qint64 ticks() const { return ticks_; }
    // Items left out because a list was full.
    qint64 dropped() const { return dropped_; }

private:
    unsigned applyPoint(const kr::Codogram& c, qint64 nowMs);
    unsigned applyTarget(const kr::Codogram& c, qint64 nowMs);
    unsigned applyText(const kr::Codogram& c);
    unsigned applySync(const std::array<int, 4>& angles, qint64 nowMs);
    unsigned releaseHeldLines();
    // The bits of a line or point, against repeats: KR sends the whole map on every tick.
    using BitsKey = std::pair<quint64, quint64>;
    static BitsKey KeyOf(const kr::Codogram& c);

    int rm_;
    std::vector<SceneLine> lines_;
    QSet<BitsKey> lineKeys_;
    // Lines wait undecoded for their tick's marker: a map line seen before costs no more
    // than its key.
    std::vector<kr::Codogram> heldLines_;
    qint64 heldSinceMs_ = 0;
    std::vector<SceneLine> testPattern_;
    qint64 testPatternMs_ = 0;
    std::vector<ScenePoint> points_;
    QSet<BitsKey> pointKeys_;
    std::map<int, SceneTarget> targets_;
    QHash<quint64, SceneEcho> echoes_;
    std::vector<ZoneSegment> zones_;
    std::optional<Position> zoneStart_;
    std::deque<AnswerMark> answers_;

    std::optional<std::array<bool, 5>> connectedRms_;
    std::optional<qint64> uptime_;
    QString lastSync_;
    std::optional<double> syncAngle_;
    qint64 syncMs_ = 0;
    std::optional<bool> lastAnswer_;
    qint64 ticks_ = 0;
    qint64 dropped_ = 0;
};

// Azimuth brought into 0-360.
double NormalizedAzimuth(double degrees);

}  // namespace rm
