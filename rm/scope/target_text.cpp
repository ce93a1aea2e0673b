/*
 * Formats a scene target's speed code, estimated motion and report age as the short strings of the
 * scope's data blocks and target table; DataBlockLines builds a block's three lines from the other
 * functions, estimating the motion once for both course and speed.
 */
#include "rm/scope/target_text.h"

#include <QCoreApplication>
#include <cmath>

namespace rm {

QString SpeedClassText(int speedCode) {
    return speedCode > 0 ? QString::number(1.6 * speedCode, 'f', 1) : QStringLiteral("-");
}

QString CourseText(const std::optional<TargetMotion>& motion) {
    if (!motion) return QStringLiteral("---");
    // Rounding comes before the modulo, so a course of 359.6 shows as "000".
    return QStringLiteral("%1°").arg(int(std::lround(motion->course)) % 360, 3, 10, QLatin1Char('0'));
}

QString SpeedText(const std::optional<TargetMotion>& motion) {
    return motion ? QString::number(std::lround(motion->speed)) : QStringLiteral("---");
}

QString AgeText(qint64 ms) {
    // Negative ages count as 0; 185000 ms gives 185 s, which reads "3 min 05 s".
    const qint64 s = std::max<qint64>(0, ms) / 1000;
    if (s < 60) return QCoreApplication::translate("rm::TargetText", "%1 s").arg(s);
    return QCoreApplication::translate("rm::TargetText", "%1 min %2 s")
        .arg(s / 60)
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QStringList DataBlockLines(const SceneTarget& t, qint64 nowMs) {
    const auto motion = EstimatedMotion(t);
    return {QStringLiteral("%1 K%2 %3").arg(t.number).arg(t.kindCode).arg(SpeedClassText(t.speedCode)),
            QStringLiteral("%1 %2").arg(CourseText(motion), SpeedText(motion)),
            AgeText(nowMs - t.updatedMs)};
}

}  // namespace rm
