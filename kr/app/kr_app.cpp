#include "kr/app/kr_app.h"

#include <QApplication>
#include <cstdio>

#include "kr/app/app_icon.h"
#include "kr/app/codogram_files.h"
#include "kr/app/connect_dlg.h"
#include "kr/app/message_sink.h"
#include "kr/app/server_dlg.h"
#include "kr/server_state.h"

namespace kr {

CKRApp::CKRApp(KrAppOptions options, MessageSink& messages)
    : options_(options), messages_(messages), state_(std::make_unique<ServerState>()) {}

CKRApp::~CKRApp() {
    ExitInstance();
}

ServerState& CKRApp::state() {
    return *state_;
}

int CKRApp::Run() {
    if (InitInstance()) dialog_->exec();
    ExitInstance();
    return 0;
}

bool CKRApp::InitInstance() {
    QApplication::setWindowIcon(MakeProgramIcon());
    if (!StartListeners()) return false;
    state().mapRm = -1;
    LoadCodogramFiles();
    state().stations.clear();
    dialog_ = std::make_unique<CServerDlg>(state(), messages_);
    for (const QString& line : earlyLog_) dialog_->AddLog(line);
    earlyLog_.clear();
    return true;
}

void CKRApp::ExitInstance() {
    // TODO(kr-net): stop the server here (closes connections, joins threads).
    port_ = -1;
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
        if (Listen(port, &error)) {
            port_ = port;
            Log(QStringLiteral("Listening for RMs on port %1, SYS channel on port %2")
                    .arg(port)
                    .arg(port + 1));
            return true;
        }
        messages_.warn(nullptr, error);
        ask = true;
    }
}

bool CKRApp::Listen(int port, QString* error) {
    // TODO(kr-net): start the RM and SYS listeners.
    Q_UNUSED(port);
    Q_UNUSED(error);
    return true;
}

bool CKRApp::listening() const {
    return port_ >= 0;
}

void CKRApp::LoadCodogramFiles() {
    struct Source {
        const char* path;
        CodogramFile (*load)(const QString&);
        CodogramList ServerState::*list;
    };
    static constexpr Source kSources[] = {
        {"map.dat", LoadMapFile, &ServerState::map},
        {"biv_test.dat", LoadTestFile, &ServerState::test},
    };
    for (const Source& source : kSources) {
        const QString path = QString::fromLatin1(source.path);
        CodogramFile file = source.load(path);
        for (const QString& w : file.warnings) Log(w);
        if (!file.found) {
            Log(QStringLiteral("%1: not found; its list stays empty").arg(path));
            continue;
        }
        CodogramList& list = state().*source.list;
        std::lock_guard lock(list.mutex);
        list.items.assign(file.records.begin(), file.records.end());
        Log(QStringLiteral("%1: records loaded: %2").arg(path).arg(file.records.size()));
    }
}

void CKRApp::Log(const QString& line) {
    std::fprintf(stderr, "kr: %s\n", qPrintable(line));
    if (dialog_) {
        dialog_->AddLog(line);
    } else {
        earlyLog_.append(line);
    }
}

}  // namespace kr
