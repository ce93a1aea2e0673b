#include "kr/app/kr_app.h"

#include <QApplication>

#include "kr/app/app_icon.h"
#include "kr/app/connect_dlg.h"
#include "kr/app/message_sink.h"
#include "kr/app/server_dlg.h"
#include "kr/model/server_state.h"
#include "kr/net/kr_server.h"
#include "kr/server/startup_files.h"
#include "kr/server/stderr_log.h"

namespace kr {

CKRApp::CKRApp(KrAppOptions options, MessageSink& messages)
    : options_(options), messages_(messages), server_(std::make_unique<KrServer>(options.server)) {
    // Server events arrive from any thread; they are shown from the main thread.
    QObject::connect(
        server_.get(), &KrServer::logMessage, server_.get(),
        [this](bool error, const QString& text) { ServerLog(error, text); }, Qt::QueuedConnection);
}

CKRApp::~CKRApp() {
    ExitInstance();
}

ServerState& CKRApp::state() {
    return server_->state();
}

bool CKRApp::listening() const {
    return server_->isListening();
}

int CKRApp::Run() {
    if (InitInstance()) dialog_->exec();
    ExitInstance();
    return 0;
}

bool CKRApp::InitInstance() {
    QApplication::setWindowIcon(MakeProgramIcon());
    if (!StartListeners()) return false;
    // The server's lines about the start (posted from this thread) go to the log now, so a
    // failed attempt that was already shown in a message box is not shown again.
    QCoreApplication::sendPostedEvents(server_.get(), QEvent::MetaCall);
    state().mapRm = -1;
    LoadStartupFiles(state(), [this](const QString& line) { Log(line); });
    state().stations.clear();
    dialog_ = std::make_unique<CServerDlg>(state(), messages_);
    for (const QString& line : earlyLog_) dialog_->AddEvent(line);
    earlyLog_.clear();
    return true;
}

void CKRApp::ExitInstance() {
    server_->stop();  // closes every connection and joins every worker thread
    state().stations.clear();
}

// The port from the command line is tried first; otherwise, or when it cannot be opened, the
// connection dialog asks until a port opens or the operator cancels.
bool CKRApp::StartListeners() {
    int port = options_.port.value_or(kDefaultPort);
    bool ask = !options_.port;
    for (;;) {
        if (ask) {
            CConnectDlg connect(messages_);
            connect.setPort(port);
            if (connect.exec() != QDialog::Accepted) return false;
            port = connect.port();
        }
        QString error;
        if (port >= kMinPort && port <= kMaxPort && server_->start(quint16(port), &error)) {
            return true;
        }
        if (error.isEmpty()) {
            error = QStringLiteral("port %1 cannot be used: the RM port must be %2 to %3")
                        .arg(port)
                        .arg(kMinPort)
                        .arg(kMaxPort);
        }
        messages_.warn(nullptr, error);
        ask = true;
    }
}

void CKRApp::Log(const QString& line) {
    LogToStderr(false, line);
    if (dialog_) {
        dialog_->AddEvent(line);
    } else {
        earlyLog_.append(line);
    }
}

// Server lines go to stderr where they happen (the server's own logging does not print) and
// to the server events list; errors are also shown in a message box that does not block the server.
void CKRApp::ServerLog(bool error, const QString& text) {
    LogToStderr(error, text);
    QString line = text;
    line.replace(u'\n', u' ');
    if (error) line.prepend(QStringLiteral("error: "));
    if (!dialog_) {
        earlyLog_.append(line);
        return;
    }
    dialog_->AddEvent(line);
    if (error) messages_.notify(dialog_.get(), text);
}

int RunWindowed(std::optional<int> port, const KrServerOptions& server) {
    CKRApp app({.port = port, .server = server}, BoxMessageSink());
    return app.Run();
}

}  // namespace kr
