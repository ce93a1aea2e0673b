// Counters of what every client of the tool sent and received. Used from the tool's one
// thread only.
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace krload {

struct Traffic {
    qint64 blocksSent = 0;
    qint64 codogramsSent = 0;  // RM to KR codogram blocks among them
    qint64 bytesSent = 0;      // garbage included
    qint64 blocksReceived = 0;
    qint64 codogramsReceived = 0;
};

// Milliseconds of a monotonic clock that starts with the first call.
inline qint64 NowMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

}  // namespace krload
