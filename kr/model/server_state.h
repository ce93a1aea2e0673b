// What the network layer (sessions, listeners) and the model (targets, echoes, zones, the
// codogram interpreter) share: the process-wide codogram lists, the station table, the RM
// chosen for the map, and the per-session settings that codograms from an RM change.
//
// Threads: ServerState is shared by every session thread and the main thread; each list is
// guarded by its own mutex, taken in the order session lock, incoming, outgoing, targets,
// echoes, map, test. SessionSettings belongs to one session and is guarded by its lock.
#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kr/model/station_table.h"
#include "wire/codogram.h"

namespace kr {

struct CodogramList {
    std::mutex mutex;
    std::deque<Codogram> items;
};

// A capture zone drawn by an RM: distances d1..d2, azimuths a1..a2 (degrees, in 0..360).
struct Zone {
    double d1 = 0, d2 = 0, a1 = 0, a2 = 0;
};

// Settings of one RM session, changed by that RM's settings and command codograms.
struct SessionSettings {
    int rmNumber = -1;
    int mode = 5;  // session mode: 0, 1, 3, 4 once set
    int optionA = 5;
    int optionB = 3;
    int optionC = 5;
    int targetGroup = 0;
    int angleOffset = 0;     // from stations.txt, added to the sweep angle
    qint64 syncClockMs = 0;  // clock when the last SYNC line was sent
    std::vector<Zone> zones;
};

struct ModelState;  // targets, echoes and the editing state; defined by the model

struct ServerState {
    ServerState();
    CodogramList incoming;  // IncomingCodograms, tagged with the sending RM's number
    CodogramList outgoing;  // OutgoingQueue, tagged with the RM each record is for
    CodogramList map;       // MapCodograms (map.dat)
    CodogramList test;      // TestCodograms (biv_test.dat)
    StationTable stations;
    std::atomic<int> mapRm{-1};  // the RM chosen for the map, -1 for none
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::shared_ptr<ModelState> model;
    // Called by every session when a tick starts (from its thread), for benchmarks. Set it
    // before any session exists and leave it alone afterwards.
    std::function<void(int rm, std::chrono::steady_clock::time_point start)> tickObserver;
};

// What a session hands to the model on its tick.
struct TickContext {
    ServerState& server;
    SessionSettings& session;
    // Sends a text payload (plus its NUL) as one block on this session's connection.
    std::function<void(const QByteArray& text)> sendText;
    // Tells the server's log of a file fault met during the tick (may be empty).
    std::function<void(const QString& text)> note = {};
};

// Milliseconds of the process clock (monotonic), used for the sweep angle and SYNC.
qint64 ClockMs();

}  // namespace kr
