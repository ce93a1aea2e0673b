/*
 * Builds the display state from KR's payloads: apply() decodes a codogram or a SYNC line, routes
 * it by kind and returns a bit mask of what changed. Lines are held until the end of a tick, a
 * test-pattern marker, or a timeout in age(). Lines and map points are deduplicated by a key made
 * from their bits. Every collection has a cap, and anything past it is counted in dropped_. age(),
 * called periodically, releases held lines and expires echoes, answers and the test pattern.
 */
#include "rm/scene.h"

#include <cmath>
#include <cstring>

#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace rm {
namespace {

// Echoes have no number; KR sends one echo at the same position on every tick of a pass.
quint64 EchoKey(const Position& p) {
    // Rounding to tenths merges positions within 0.05. The cast through qint32 keeps negative
    // values as two's complement, and x goes in the high half.
    const auto x = quint32(qint32(std::lround(p.x * 10)));
    const auto y = quint32(qint32(std::lround(p.y * 10)));
    return quint64(x) << 32 | y;
}

SceneLine LineFrom(const LineReport& r) {
    // Heading in degrees; the end point is start + length·(cos, sin).
    const double h = r.heading * M_PI / 180;
    return {r.start.x, r.start.y, r.start.x + std::cos(h) * r.length,
            r.start.y + std::sin(h) * r.length, r.type, r.lighting};
}

}  // namespace

// Eight characters at a time: a flag for each one that is '1', gathered into a byte.
Scene::BitsKey Scene::KeyOf(const kr::Codogram& c) {
    // With x holding the character bytes XORed with '1', each byte becomes 0x80 when zero and 0
    // otherwise, with no carries between bytes.
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr quint64 kOnes = 0x3131313131313131ULL;  // "11111111"
    quint64 halves[2] = {0, 0};
    for (int w = 0; w < 4; ++w) {
        for (int part = 0; part < kr::kWordBits; part += 8) {
            quint64 x;
            std::memcpy(&x, c.words[w].data() + part, 8);
            x ^= kOnes;                                  // a '1' becomes a zero byte
            const quint64 zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // 0x80 where zero
            // Shifting puts 0x01 in each flagged byte; the multiply gathers the eight bits into
            // the top byte, and >>56 brings that byte down.
            const quint64 flags = ((zero >> 7) * 0x0102040810204080ULL) >> 56;
            // Words 0 and 1 fill the first half and words 2 and 3 the second, eight flags per
            // step.
            halves[w / 2] = halves[w / 2] << 8 | flags;
        }
    }
    return {halves[0], halves[1]};
}

double NormalizedAzimuth(double degrees) {
    // fmod keeps the sign: -30 gives 330 and 725 gives 5.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

unsigned Scene::apply(const QByteArray& payload, qint64 nowMs) {
    if (const auto c = kr::DecodeCodogramPayload(payload, kr::kKrDirection)) {
        return applyCodogram(*c, nowMs);
    }
    // A payload that is neither a codogram nor a SYNC line changes nothing.
    if (const auto angles = ParseSync(payload)) return applySync(*angles, nowMs);
    return kNothing;
}

unsigned Scene::applyCodogram(const kr::Codogram& c, qint64 nowMs) {
    switch (kr::GetKind(c)) {
        case kr::kPoint:
            return applyPoint(c, nowMs);
        case kr::kText:
            return applyText(c);
        case kr::kLine: {
            // The time of the first held line is what age() measures kLineHeldMs from.
            if (heldLines_.empty()) heldSinceMs_ = nowMs;
            if (heldLines_.size() < kMaxSceneLines) {
                heldLines_.push_back(c);
            } else {
                ++dropped_;
            }
            return kNothing;
        }
        case kr::kTargetNew:
        case kr::kTargetOther:
            return applyTarget(c, nowMs);
        case kr::kEndOfCycle:
            ++ticks_;
            return releaseHeldLines();
        case kr::kMode4Marker: {
            // The lines held so far came with this tick's test pattern.
            testPattern_.clear();
            // The held lines replace the previous pattern and never reach the map or its keys.
            for (const kr::Codogram& held : heldLines_) testPattern_.push_back(LineFrom(ReadLine(held)));
            heldLines_.clear();
            testPatternMs_ = nowMs;
            return kTestChanged;
        }
        case kr::kZoneDisplay:
            zones_.clear();
            zoneStart_.reset();
            return kZonesChanged;
        case kr::kZoneStart:
            zoneStart_ = ReadPosition(c);
            return kNothing;
        case kr::kZoneEnd: {
            // An end with no start is ignored, and each start pairs with only one end.
            if (!zoneStart_) return kNothing;
            const Position end = ReadPosition(c);
            if (zones_.size() < kMaxZoneSegments) {
                // Both azimuths are turned by kZoneOutlineTurn, and the distances are ordered so
                // that the near edge comes first.
                zones_.push_back({NormalizedAzimuth(zoneStart_->azimuth - kZoneOutlineTurn),
                                  NormalizedAzimuth(end.azimuth - kZoneOutlineTurn),
                                  std::min(zoneStart_->distance, end.distance),
                                  std::max(zoneStart_->distance, end.distance)});
            } else {
                ++dropped_;
            }
            zoneStart_.reset();
            return kZonesChanged;
        }
        default:
            return kNothing;
    }
}

unsigned Scene::applyPoint(const kr::Codogram& c, qint64 nowMs) {
    const Position at = ReadPosition(c);
    if (const auto answer = AnswerOf(c)) {
        // The oldest mark is dropped to make room, so the list keeps the newest kMaxAnswerMarks.
        if (answers_.size() >= kMaxAnswerMarks) answers_.pop_front();
        answers_.push_back({at, *answer, nowMs});
        lastAnswer_ = answer;
        return kAnswersChanged | kStatusChanged;
    }
    if (const auto age = EchoAgeOf(c)) {
        const quint64 key = EchoKey(at);
        auto it = echoes_.find(key);
        if (it == echoes_.end()) {
            if (size_t(echoes_.size()) >= kMaxSceneEchoes) {
                ++dropped_;
                return kNothing;
            }
            it = echoes_.insert(key, SceneEcho{at, *age, nowMs, nowMs});
            return kEchoesChanged;
        }
        // A known echo always refreshes lastMs, which keeps it alive in age(), but reports a
        // change only when its age differs.
        const bool changed = it->age != *age;
        it->age = *age;
        it->lastMs = nowMs;
        return changed ? kEchoesChanged : kNothing;
    }
    const BitsKey key = KeyOf(c);
    // A point already on the map, judged by its bits, is ignored even if its position was decoded
    // differently.
    if (pointKeys_.contains(key)) return kNothing;
    if (points_.size() >= kMaxScenePoints) {
        ++dropped_;
        return kNothing;
    }
    const auto chars = kr::ReadPointChars(c);
    QByteArray text(reinterpret_cast<const char*>(chars.data()), int(chars.size()));
    while (text.endsWith('\0')) text.chop(1);
    pointKeys_.insert(key);
    const kr::PointFlags flags = kr::ReadPointFlags(c);
    points_.push_back({at, text, flags.rotation, flags.large});
    return kMapChanged;
}

unsigned Scene::applyTarget(const kr::Codogram& c, qint64 nowMs) {
    const TargetReport report = ReadTarget(c);
    // Deleting an unknown number reports no change.
    if (report.deleted) return targets_.erase(report.number) ? kTargetsChanged : kNothing;
    SceneTarget& t = targets_[report.number];
    const Position at = FromPolar(report.at.azimuth, report.at.distance);
    // updatedMs > 0 marks an entry that has had a report, since each report stores at least 1.
    // Only a real move of such a target records the old position.
    if (t.number == report.number && t.updatedMs > 0 &&
        (t.at.x != at.x || t.at.y != at.y)) {
        t.track.push_back(t.at);
        if (t.track.size() > kMaxTrack) t.track.pop_front();
        t.trail.push_back({t.at, t.updatedMs});
    }
    // The trail is trimmed on every report, by count and by age measured against now.
    while (!t.trail.empty() && (t.trail.size() > kMaxTrailPoints ||
                                nowMs - t.trail.front().ms > kMaxTrailMs)) {
        t.trail.pop_front();
    }
    t.number = report.number;
    t.at = at;
    t.marked = report.marked;
    t.speedCode = report.speedCode;
    t.kindCode = report.kindCode;
    // A report at time 0 still leaves updatedMs > 0, so a later report is taken as a move.
    t.updatedMs = std::max<qint64>(nowMs, 1);
    return kTargetsChanged;
}

// Over the reports of the last half minute at most, so that a turn shows soon.
std::optional<TargetMotion> EstimatedMotion(const SceneTarget& t) {
    constexpr qint64 kWindowMs = 30000;
    const TrailPoint* from = nullptr;
    for (auto it = t.trail.rbegin(); it != t.trail.rend(); ++it) {
        // Walking from newest to oldest, from ends at the oldest point within 30 s of the last
        // update.
        if (t.updatedMs - it->ms > kWindowMs) break;
        from = &*it;
    }
    // Under one second of span gives no estimate.
    if (!from || t.updatedMs - from->ms < 1000) return std::nullopt;
    const double dx = t.at.x - from->at.x, dy = t.at.y - from->at.y;
    const double seconds = double(t.updatedMs - from->ms) / 1000;
    // A move of dx 0, dy 100 over 20 s gives heading 90 and speed 100 / 20 · 1000 = 5000.
    return TargetMotion{NormalizedAzimuth(std::atan2(dy, dx) * 180 / M_PI),
                        std::hypot(dx, dy) / seconds * 1000};
}

unsigned Scene::applyText(const kr::Codogram& c) {
    const QByteArray chars = TextChars(c);
    switch (TextType(c)) {
        case kr::kStationsTextType: {
            const auto rms = ConnectedRms(chars);
            // An unparsable text or an unchanged value leaves the status as it is.
            if (!rms || rms == connectedRms_) return kNothing;
            connectedRms_ = rms;
            return kStatusChanged;
        }
        case kr::kUptimeTextType: {
            const auto seconds = UptimeSeconds(chars);
            if (!seconds || seconds == uptime_) return kNothing;
            uptime_ = seconds;
            return kStatusChanged;
        }
        default:
            return kNothing;
    }
}

unsigned Scene::applySync(const std::array<int, 4>& angles, qint64 nowMs) {
    // RM n reads angle n-1; any number outside 1 to 4 uses the first angle.
    syncAngle_ = angles[rm_ >= 1 && rm_ <= 4 ? rm_ - 1 : 0];
    syncMs_ = nowMs;
    lastSync_ = QStringLiteral("SYNC %1 %2 %3 %4")
                    .arg(angles[0])
                    .arg(angles[1])
                    .arg(angles[2])
                    .arg(angles[3]);
    return kSweepChanged | kStatusChanged;
}

unsigned Scene::releaseHeldLines() {
    const size_t before = lines_.size();
    for (const kr::Codogram& held : heldLines_) {
        const BitsKey key = KeyOf(held);
        if (lineKeys_.contains(key)) continue;
        if (lines_.size() >= kMaxSceneLines) {
            ++dropped_;
            continue;
        }
        lineKeys_.insert(key);
        lines_.push_back(LineFrom(ReadLine(held)));
    }
    heldLines_.clear();
    // Duplicates and dropped lines do not grow the map, so kMapChanged means a line was really
    // added.
    return lines_.size() != before ? kMapChanged : kNothing;
}

unsigned Scene::age(qint64 nowMs) {
    unsigned changed = kNothing;
    // Releases lines when no end-of-tick marker came within kLineHeldMs.
    if (!heldLines_.empty() && nowMs - heldSinceMs_ >= kLineHeldMs) changed |= releaseHeldLines();
    for (auto it = echoes_.begin(); it != echoes_.end();) {
        if (nowMs - it->lastMs > kEchoGoneMs) {
            it = echoes_.erase(it);
            changed |= kEchoesChanged;
        } else {
            ++it;
        }
    }
    // Answers are pushed in time order, so the expired ones are at the front.
    while (!answers_.empty() && nowMs - answers_.front().atMs > kAnswerShownMs) {
        answers_.pop_front();
        changed |= kAnswersChanged;
    }
    if (!testPattern_.empty() && nowMs - testPatternMs_ > kTestPatternHeldMs) {
        testPattern_.clear();
        changed |= kTestChanged;
    }
    return changed;
}

void Scene::clear() {
    *this = Scene(rm_);
}

// Clears only lines and points with their keys, so the same map can be drawn again; echoes,
// targets, zones and status stay.
void Scene::clearMap() {
    lines_.clear();
    lineKeys_.clear();
    points_.clear();
    pointKeys_.clear();
}

std::optional<double> Scene::sweepAzimuth(qint64 nowMs) const {
    if (!syncAngle_) return std::nullopt;
    // Extrapolates from the last SYNC: sync angle − kSweepLineBehindSync + rate · elapsed seconds,
    // normalized.
    return NormalizedAzimuth(*syncAngle_ - kSweepLineBehindSync +
                             kSweepDegreesPerSecond * double(nowMs - syncMs_) / 1000.0);
}

}  // namespace rm
