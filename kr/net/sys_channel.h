// The SYS channel's plain parts: the five-byte answer that tells which RMs are connected, and
// "kr_sys.log", the append-only journal of the channel's events. Safe from any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include "kr/model/station_table.h"

namespace kr {

// Byte i-1 is 1 when RM i (1-5) is connected, else 0.
QByteArray SysAnswer(const StationTable& stations);

// Appends one line (CR LF ended) to "kr_sys.log" in `dir`: the file is opened, written and
// closed each time. Lines of different threads never interleave. Failures are ignored: the
// journal must never take the channel down.
void AppendSysLog(const QString& dir, const QByteArray& line);

}  // namespace kr
