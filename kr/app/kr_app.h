// CKRApp: KR with its dialogs. Start-up asks for the port (unless one was given), opens the
// RM and SYS listeners, sets the RM chosen for the map to none, loads "map.dat" and
// "biv_test.dat" from the working directory, and runs the main dialog modally; leaving it
// closes every connection, joins every worker thread and drops every RM presence.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "kr/net/kr_server.h"

namespace kr {

class CServerDlg;
class MessageSink;
struct ServerState;

struct KrAppOptions {
    std::optional<int> port;  // given on the command line: no connection dialog
    KrServerOptions server;   // listen addresses, allowed networks
};

class CKRApp {
public:
    explicit CKRApp(KrAppOptions options, MessageSink& messages);
    ~CKRApp();

    // The whole program: InitInstance, the main dialog, ExitInstance. Returns the exit status.
    int Run();

    // Start-up up to the main dialog; false when the program is to end (connection dialog
    // cancelled). The main dialog exists afterwards but is not shown.
    bool InitInstance();
    // Closes the listeners and every connection, joins the worker threads, drops every
    // presence. Safe to call twice.
    void ExitInstance();

    ServerState& state();
    CServerDlg* mainDialog() const { return dialog_.get(); }
    bool listening() const;

private:
    bool StartListeners();
    void Log(const QString& line);
    void ServerLog(bool error, const QString& text);

    KrAppOptions options_;
    MessageSink& messages_;
    std::unique_ptr<KrServer> server_;  // owns the shared state and both listeners
    std::unique_ptr<CServerDlg> dialog_;
    QStringList earlyLog_;  // lines logged before the main dialog exists
};

// The windowed program: CKRApp with message boxes. `port` given skips the connection dialog.
int RunWindowed(std::optional<int> port, const KrServerOptions& server);

}  // namespace kr
