// Starting an in-process KR server for a test on a port that happens to be free.
#pragma once

#include <QRandomGenerator>

#include "kr/net/kr_server.h"

namespace kr::test {

// Starts `server` on a random port from 20000 on (its SYS port is the next one), trying up to
// 40 ports; false when none could be opened. The port is server.rmPort().
inline bool StartOnFreePort(KrServer& server) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (server.start(quint16(20000 + QRandomGenerator::global()->bounded(40000)))) return true;
    }
    return false;
}

}  // namespace kr::test
