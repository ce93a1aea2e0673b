// How an exercise run is marked: each exercise's score from its result, wrong tries and
// hints, the plan's total against its maximum, and whether it reaches the pass mark. The one
// place the rule lives; the report, the window and the class report all ask here. Pure; any
// thread.
#pragma once

#include "trainer/exercise/session.h"

namespace trainer::exercise {

inline constexpr int kFullScore = 100;       // a right first try without a hint
inline constexpr int kWrongTryPenalty = 20;  // each wrong try before the right one
inline constexpr int kHintPenalty = 10;      // each ПІДКАЗКА press

// A right exercise: kFullScore less the penalties, never below 0. Given up, unfinished or
// never reached: 0.
int ExerciseScore(Outcome outcome, int wrongTries, int hints);
int ExerciseScore(const TaskResult& result);

struct PlanScore {
    int total = 0;
    int maximum = 0;  // kFullScore for every exercise of the plan
    int passPercent = kDefaultPassPercent;
    // total / maximum in percent, rounded down (so 59.9 % does not pass a 60 % mark).
    int percent() const { return maximum > 0 ? int(qint64(total) * 100 / maximum) : 0; }
    bool passed() const {
        return maximum > 0 && qint64(total) * 100 >= qint64(passPercent) * maximum;
    }
};

PlanScore ScoreOf(const Session& session);

}  // namespace trainer::exercise
