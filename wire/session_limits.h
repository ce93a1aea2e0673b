// Bounds that keep a misbehaving client from hurting the server: block size, hello timeout,
// unsent data, queued incoming codograms, places for connections that have not registered;
// and the session timings.
#pragma once

#include <QtGlobal>
#include <cstdint>

#include "wire/protocol.h"

namespace kr {

struct SessionLimits {
    uint32_t maxBlockPayload = kMaxBlockPayload;
    // A connection that has not registered an RM (or, on the SYS port, sent a request) by
    // then is closed. Short, so that a burst of idle connections clears quickly.
    int helloTimeoutMs = 5000;
    // A peer that stops reading is disconnected once this much data waits to be sent.
    qint64 maxUnsentBytes = 1 << 20;
    // Codograms of one RM waiting in IncomingCodograms; more is a flood and closes it.
    int maxPendingIncoming = 4096;
    // Queued records waiting for RMs that are not connected; beyond it the oldest are dropped.
    int maxWaitingOutgoing = 4096;
    // SYS requests waiting for their delayed answer; more closes the SYS connection.
    int maxPendingSysAnswers = 64;
    // Places (see Admission): connections from one address that have not registered an RM, on
    // each port (more than five: five RMs behind one address may all wait at their hello);
    // RM-port connections that have not registered; SYS connections. Registered RMs (at most
    // five) need no place. When a port's places are full, the address holding the most gives
    // its oldest up to a newcomer from an address that holds fewer.
    int unregisteredPerAddress = 8;
    int rmPortUnregistered = 32;
    int sysPortConnections = 24;
    int tickIntervalMs = 100;
    int sysAnswerDelayMs = 300;
};

}  // namespace kr
