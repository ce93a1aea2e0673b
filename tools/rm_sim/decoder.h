// Turns what KR sends into lines an operator can read: hello and other text blocks, SYNC
// lines, codogram blocks (kind by name, text characters, positions, markers, raw bits on
// request) and the SYS answer. Pure functions.
#pragma once

#include <QByteArray>
#include <QString>

#include "kr/codogram/codogram.h"

namespace rmsim {

// "point", "text", "end-of-cycle marker", ...; "unknown" for kind 0.
QString KindName(int kind);
// One line describing the record; with rawBits the four words follow as bit strings.
QString DescribeCodogram(const kr::Codogram& c, bool rawBits = false);
// A block payload: a codogram block in either direction, or a text shown with escapes.
QString DescribePayload(const QByteArray& payload, bool rawBits = false);
// The five presence bytes of the SYS port: "connected RMs: 1 4" (or "none").
QString DescribeSysAnswer(const QByteArray& answer);
// Bytes as text: printable ASCII as is, others as \xNN, newline as \n.
QString Escape(const QByteArray& bytes);

}  // namespace rmsim
