// The process-wide model shared by all sessions: the Targets and Echoes lists, each with its
// mutex, and the editing state of the RM commands (zone drawing marks, the target being
// composed, the echo pick and the last echo made), which any RM may continue.
//
// Lock order, shared with the network layer: session lock, incoming list, editMutex, outgoing
// queue, targetsMutex, echoesMutex. editMutex is held by the interpreter for one whole
// command; maintenance and the sweep never take it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kr/model/echo.h"
#include "kr/model/target.h"

namespace kr {

struct EditState {
    // Zone drawing: the remembered start point and its two marks.
    double startAzimuth = 0, startDistance = 0;
    bool startSet = false, endSet = false;
    // The target being composed or edited.
    Target newTarget;
    bool composing = false, editPending = false;
    // Echoes named by id (0: none), so an echo removed meanwhile is simply not found.
    uint64_t pickedEcho = 0;
    uint64_t lastEcho = 0;
};

struct ModelState {
    std::mutex targetsMutex;
    std::vector<Target> targets;

    std::mutex echoesMutex;
    std::vector<Echo> echoes;
    uint64_t nextEchoId = 1;  // under echoesMutex

    std::mutex editMutex;
    EditState edit;

    // Seconds of the model clock (monotonic); tests may pin it with a value >= 0.
    std::atomic<int64_t> pinnedSeconds{-1};
    int64_t nowSeconds() const;
};

// Bound on the Targets list: live targets have distinct numbers 1-15; deletion markers that
// nobody removes (maintenance off) are dropped oldest first beyond this.
inline constexpr size_t kMaxTargets = 64;

}  // namespace kr
