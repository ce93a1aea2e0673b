// Decodes what KR sends, for every RM program: first into plain values (positions, answers,
// echoes with their age, targets, lines, tick texts, SYNC lines) that the scope's scene model
// takes, then into lines an operator can read (the hello and other text blocks, codogram
// blocks by kind, raw bits on request, the SYS answer) for rm-sim. The field readers, answer
// and echo texts are the wire library's. Pure functions, and BlockPrinter for one
// connection's stream.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "wire/codogram.h"
#include "wire/fields.h"
#include "wire/point_texts.h"

namespace rm {

// A point position in either form (word 0 char 5 '1': polar), with its Cartesian x (along
// azimuth 0) and y (along azimuth 90) in distance units, as KR's model reckons them.
struct Position {
    bool polar = true;
    double azimuth = 0, distance = 0;
    double x = 0, y = 0;
};
Position ReadPosition(const kr::Codogram& c);
Position FromPolar(double azimuth, double distance);

// Answers, echo ages and targets as the wire library reads them.
using kr::AnswerOf;
using kr::EchoAge;
using kr::EchoAgeOf;
using kr::ReadTarget;
using kr::TargetReport;

// A line codogram (kind 5): start, heading in degrees (clockwise from azimuth 0), length.
struct LineReport {
    Position start;
    double heading = 0, length = 0;
    int type = 0;  // word 0 chars 0-4
    bool lighting = false;
};
LineReport ReadLine(const kr::Codogram& c);

// A text codogram's type (word 0 chars 0-4) and its ten characters in slot order.
int TextType(const kr::Codogram& c);
QByteArray TextChars(const kr::Codogram& c);
// Type 14: which of RMs 1-5 are connected; nothing when the bytes do not follow its form.
std::optional<std::array<bool, 5>> ConnectedRms(const QByteArray& chars);
// Type 15: KR's running time in seconds; nothing when the bytes are not ten digit codes.
std::optional<qint64> UptimeSeconds(const QByteArray& chars);
// "SYNC a b c d" with its NUL: the sweep angle plus the offsets of RMs 1-4.
std::optional<std::array<int, 4>> ParseSync(const QByteArray& payload);
// A codogram block from KR (or, for printing, from an RM).
std::optional<kr::Codogram> DecodeEitherDirection(const QByteArray& payload);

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
