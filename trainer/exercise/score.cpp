/*
 * Turns each exercise's outcome, wrong tries and hints into points, and sums a session's results
 * into a plan score whose maximum is kFullScore per exercise.
 */
#include "trainer/exercise/score.h"

#include <algorithm>

namespace trainer::exercise {

int ExerciseScore(Outcome outcome, int wrongTries, int hints) {
    if (outcome != Outcome::Right) return 0;
    const qint64 score =
        kFullScore - qint64(kWrongTryPenalty) * wrongTries - qint64(kHintPenalty) * hints;
    return int(std::max<qint64>(0, score));
}

int ExerciseScore(const TaskResult& r) {
    // Wrong tries are the tries before the right one. For example, a right third try with one hint
    // scores 100 - 2*20 - 10 = 50.
    return ExerciseScore(r.outcome, std::max(0, r.tryCount() - 1), int(r.hints.size()));
}

PlanScore ScoreOf(const Session& session) {
    PlanScore score;
    score.passPercent = session.passPercent();
    for (const TaskResult& r : session.results()) {
        score.total += ExerciseScore(r);
        score.maximum += kFullScore;
    }
    return score;
}

}  // namespace trainer::exercise
