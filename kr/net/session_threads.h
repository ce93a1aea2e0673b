// The worker threads of KR's connections. The listener (main thread) hands each accepted
// socket descriptor to a thread of its own: CKRThread for an RM connection, CSysThread for a
// SYS connection. The thread makes its socket and timers inside run(), so they belong to it,
// and runs its event loop until the connection closes or quit() is called; it then cleans up
// and ends. Other threads may only call quit() / wait() on it.
#pragma once

#include <QThread>
#include <functional>

#include "kr/model/server_state.h"
#include "kr/net/sys_channel.h"
#include "wire/session_limits.h"

namespace kr {

using LogFunction = std::function<void(bool error, const QString& text)>;

struct ThreadSetup {
    ServerState* server = nullptr;
    SessionLimits limits;
    LogFunction log;  // called from the connection's thread
    // The lines of connections that have not registered (accepted, timed out, closed): a
    // flood of them is rate-limited. Called from the connection's thread; empty: `log`.
    LogFunction unregisteredLog;
    SysLog* sysLog = nullptr;  // kr_sys.log; outlives the thread
    // Called once from an RM connection's thread when it has registered an RM.
    std::function<void()> registered;
    // Called once from a SYS connection's thread when its first request has come.
    std::function<void()> requested;
};

class CKRThread : public QThread {
    Q_OBJECT
public:
    CKRThread(qintptr descriptor, ThreadSetup setup, QObject* parent = nullptr);

protected:
    void run() override;

private:
    qintptr descriptor_;
    ThreadSetup setup_;
};

class CSysThread : public QThread {
    Q_OBJECT
public:
    CSysThread(qintptr descriptor, ThreadSetup setup, QObject* parent = nullptr);

protected:
    void run() override;

private:
    qintptr descriptor_;
    ThreadSetup setup_;
};

}  // namespace kr
