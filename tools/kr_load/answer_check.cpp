/*
 * Builds the answer expected for a command or settings codogram, and keeps per-RM queues of
 * expected SYNC lines and answer records that arrivals, timeouts and give-ups turn into counts.
 * Callers queue an expectation when they send, report each arrival, call expire from time to time
 * and giveUp at the end. Each expectation ends as ok or missing exactly once, while an arrival
 * that matches nothing only adds to wrong.
 */
#include "tools/kr_load/answer_check.h"

#include "wire/point_texts.h"
#include "wire/rm_codograms.h"

namespace krload {

kr::Codogram ExpectedCommandAnswer(const kr::Codogram& command, bool carriedOut, int rm) {
    const kr::CommandFields f = kr::DecodeCommand(command);
    // In modes 3 and 4 the answer is the command re-encoded from its own fields; every other mode
    // gets a point answer at the command's azimuth and distance.
    if (f.mode == 3 || f.mode == 4) return kr::EncodeCommand(f);
    return kr::MakeAnswerCodogram(f.azimuth, f.distance, carriedOut, rm);
}

std::optional<kr::Codogram> ExpectedSettingsAnswer(const kr::Codogram& settings) {
    const kr::SettingsFields s = kr::DecodeSettings(settings);
    if (s.mode != 3 && s.mode != 4) return std::nullopt;
    return kr::EncodeSettings(s);
}

bool IsAnswerShaped(const kr::Codogram& c) {
    const int kind = kr::GetKind(c);
    if (kind == kr::kSettings || kind == kr::kCommand) return true;
    return kr::AnswerOf(c).has_value();
}

bool SameBits(const kr::Codogram& a, const kr::Codogram& b) {
    for (int w = 0; w < 4; ++w) {
        if (a.bits(w) != b.bits(w)) return false;
    }
    return true;
}

void AnswerChecker::expectSync(qint64 nowMs) {
    ++counts_.expected;
    syncs_.push_back(nowMs);
}

void AnswerChecker::expectRecord(const kr::Codogram& answer, qint64 nowMs) {
    ++counts_.expected;
    records_.push_back({answer, nowMs});
}

void AnswerChecker::syncArrived() {
    if (syncs_.empty()) {
        ++counts_.wrong;
        return;
    }
    syncs_.pop_front();
    ++counts_.ok;
}

void AnswerChecker::recordArrived(const kr::Codogram& c) {
    // Searches in sending order; a match at index i means the i earlier expectations were skipped,
    // e.g. a match at index 2 adds 2 to missing and removes three records.
    for (size_t i = 0; i < records_.size(); ++i) {
        if (!SameBits(records_[i].answer, c)) continue;
        counts_.missing += int(i);
        records_.erase(records_.begin(), records_.begin() + qsizetype(i) + 1);
        ++counts_.ok;
        return;
    }
    // Nothing like it was asked for. The questions stay: one that never gets its right answer
    // also counts as missing once its time is up.
    ++counts_.wrong;
}

void AnswerChecker::expire(qint64 nowMs, qint64 timeoutMs) {
    // Stops at the first front that is still young, which relies on expectations being queued in
    // order of nowMs.
    while (!syncs_.empty() && nowMs - syncs_.front() > timeoutMs) {
        syncs_.pop_front();
        ++counts_.missing;
    }
    while (!records_.empty() && nowMs - records_.front().sentMs > timeoutMs) {
        records_.pop_front();
        ++counts_.missing;
    }
}

void AnswerChecker::giveUp() {
    counts_.missing += pending();
    syncs_.clear();
    records_.clear();
}

}  // namespace krload
