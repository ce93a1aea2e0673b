// A well-behaved RM workstation: registers, then on every end-of-cycle marker sends a few
// commands whose answers are known whatever the other RMs do, switches through modes 0, 1, 3
// and 4 with settings codograms, and checks every answer. It measures its tick period from
// the arrival of the markers. Event driven; lives in the tool's thread.
#pragma once

#include <QObject>

#include "rm/rm_connection.h"
#include "tools/kr_load/answer_check.h"
#include "tools/kr_load/tick_stats.h"
#include "tools/kr_load/traffic.h"

namespace krload {

struct RmBehaviour {
    int rm = 1;
    int commandsPerTick = 2;
    int ticksPerMode = 30;  // a settings codogram to the next mode after this many ticks
    qint64 answerTimeoutMs = 5000;
};

class WellBehavedRm : public QObject {
    Q_OBJECT
public:
    WellBehavedRm(quint16 port, RmBehaviour behaviour, Traffic& traffic, QObject* parent = nullptr);

    void start();
    // Sends no more requests; answers still count.
    void stopSending() { sending_ = false; }
    // Gives up on what has not come and closes the connection.
    void finish();

    bool registered() const { return registered_; }
    bool droppedByServer() const { return dropped_; }
    int rm() const { return behaviour_.rm; }
    int pending() const { return checker_.pending(); }
    const AnswerCounts& answers() const { return checker_.counts(); }
    TickSummary ticks() const { return ticks_.summary(); }
    int commandsSent() const { return commands_; }
    int settingsSent() const { return settings_; }

Q_SIGNALS:
    // Registered (its first settings codogram was answered) or failed to.
    void ready(bool registered);

private:
    void onHelloSent();
    void onPayload(const QByteArray& payload);
    void onMarker();
    void onDisconnected();
    void sendSettings(int mode);
    void sendCommands();

    quint16 port_;
    RmBehaviour behaviour_;
    Traffic& traffic_;
    rm::RmConnection connection_;
    AnswerChecker checker_;
    TickStats ticks_;
    bool registered_ = false;
    bool sending_ = true;
    bool dropped_ = false;
    bool finished_ = false;
    int modeIndex_ = 0;
    int ticksInMode_ = 0;
    int sequence_ = 0;
    int commands_ = 0;
    int settings_ = 0;
};

}  // namespace krload
