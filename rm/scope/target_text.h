// How a target's data reads on the scope's data blocks and in the target table: speed class,
// course and speed from its last reports, and the age of its last report. Pure functions.
#pragma once

#include <QString>
#include <QStringList>

#include "rm/scene.h"

namespace rm {

// Speed code 1, 2, 4 as the class 1.6, 3.2, 6.4; "-" for none.
QString SpeedClassText(int speedCode);
// "045°" and "2000" (units per 1000 s) from the reports; "---" while unknown.
QString CourseText(const std::optional<TargetMotion>& motion);
QString SpeedText(const std::optional<TargetMotion>& motion);
// "7 s", "3 min 05 s".
QString AgeText(qint64 ms);
// The block beside a target: number and class, course and speed, age.
QStringList DataBlockLines(const SceneTarget& t, qint64 nowMs);

}  // namespace rm
