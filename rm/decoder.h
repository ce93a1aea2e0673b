// Turns what KR sends into lines an operator can read: the hello and other text blocks, SYNC
// lines, codogram blocks (kind by name; texts of types 11 to 15 decoded; command answers,
// echoes and targets recognised; positions in degrees and distance units; raw bits on
// request) and the SYS answer. Pure functions, and BlockPrinter for one connection's stream.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "kr/codogram/codogram.h"

namespace rm {

// "point", "text", "end-of-cycle marker", ...; "unknown" for kind 0.
QString KindName(int kind);
// One line describing the record; with rawBits the four words follow as bit strings.
QString DescribeCodogram(const kr::Codogram& c, bool rawBits = false);
// A block payload: a codogram block in either direction, a SYNC line, or a text shown with
// escapes.
QString DescribePayload(const QByteArray& payload, bool rawBits = false);
// The texts (types 11-15) and markers (kinds 8-10) that KR sends on every tick of a mode.
bool IsRepeatedEveryTick(const QByteArray& payload);
// The five presence bytes of the SYS port: "connected RMs: 1 4" (or "none").
QString DescribeSysAnswer(const QByteArray& answer);
// Bytes as text: printable ASCII as is, others as \xNN, newline as \n.
QString Escape(const QByteArray& bytes);

// Describes the blocks of one connection in order. A zone outline point of kind 12 is held
// until the kind-13 point that ends its segment arrives, and the two become one line "zone
// segment from ... to ...". Without rawBits only; with them every block is its own line.
class BlockPrinter {
public:
    explicit BlockPrinter(bool rawBits = false) : rawBits_(rawBits) {}
    // The lines for one payload: none while a segment start waits for its end, two when a
    // waiting start is followed by something else.
    QStringList take(const QByteArray& payload);
    // A segment start still waiting, as a line of its own.
    QStringList flush();

private:
    bool rawBits_;
    std::optional<kr::Codogram> segmentStart_;
};

}  // namespace rm
