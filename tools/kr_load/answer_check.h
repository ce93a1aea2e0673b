// What a well-behaved RM expects back for what it sends, and the bookkeeping of answers that
// came, came wrong or never came. Commands in modes 0 and 1 are answered with a point
// codogram at the command's position carrying the answer character (carried out or refused,
// wire/point_texts.h); in modes 3 and 4 commands and settings come back rebuilt from their
// decoded fields; every settings codogram is answered with a SYNC line. Pure; one checker
// per RM.
#pragma once

#include <QByteArray>
#include <deque>
#include <optional>

#include "wire/codogram.h"

namespace krload {

// The codogram KR answers `command` with (`carriedOut` matters in modes 0 and 1 only).
kr::Codogram ExpectedCommandAnswer(const kr::Codogram& command, bool carriedOut, int rm);
// The codogram KR answers `settings` with; none outside modes 3 and 4.
std::optional<kr::Codogram> ExpectedSettingsAnswer(const kr::Codogram& settings);
// A received codogram that can only be an answer: a settings or command codogram, or a point
// whose text is one answer character.
bool IsAnswerShaped(const kr::Codogram& c);
// Two codograms carry the same bits (the tag does not travel).
bool SameBits(const kr::Codogram& a, const kr::Codogram& b);

struct AnswerCounts {
    int expected = 0;
    int ok = 0;
    int missing = 0;  // never came within the time allowed
    int wrong = 0;    // came with other contents, out of order, or unasked
};

class AnswerChecker {
public:
    void expectSync(qint64 nowMs);
    void expectRecord(const kr::Codogram& answer, qint64 nowMs);

    // A SYNC line arrived.
    void syncArrived();
    // An answer-shaped codogram arrived. Answers of one RM keep their order, so a record that
    // matches a later expectation means the ones before it were lost; one that matches none
    // is wrong.
    void recordArrived(const kr::Codogram& c);
    // Something arrived that no request asks for.
    void unaskedArrived() { ++counts_.wrong; }
    // Expectations older than `timeoutMs` count as missing.
    void expire(qint64 nowMs, qint64 timeoutMs);
    // Everything still expected counts as missing.
    void giveUp();

    int pending() const { return int(syncs_.size() + records_.size()); }
    const AnswerCounts& counts() const { return counts_; }

private:
    struct Record {
        kr::Codogram answer;
        qint64 sentMs;
    };
    std::deque<qint64> syncs_;
    std::deque<Record> records_;
    AnswerCounts counts_;
};

}  // namespace krload
