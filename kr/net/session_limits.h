// Bounds that keep a misbehaving client from hurting the server: block size, hello timeout,
// unsent data, queued incoming codograms, number of connections; and the session timings.
#pragma once

#include <QtGlobal>
#include <cstdint>

#include "kr/net/protocol.h"

namespace kr {

struct SessionLimits {
    uint32_t maxBlockPayload = kMaxBlockPayload;
    // A connection that has not registered an RM (or, on the SYS port, sent a request) by
    // then is closed.
    int helloTimeoutMs = 30000;
    // A peer that stops reading is disconnected once this much data waits to be sent.
    qint64 maxUnsentBytes = 1 << 20;
    // Codograms of one RM waiting in IncomingCodograms; more is a flood and closes it.
    int maxPendingIncoming = 4096;
    // Queued records waiting for RMs that are not connected; beyond it the oldest are dropped.
    int maxWaitingOutgoing = 4096;
    // SYS requests waiting for their delayed answer; more closes the SYS connection.
    int maxPendingSysAnswers = 64;
    // RM and SYS connections together.
    int maxConnections = 64;
    int tickIntervalMs = 100;
    int sysAnswerDelayMs = 300;
};

}  // namespace kr
