// Shared helpers of the model tests: a scratch working directory with KR's files, and one
// session's view of a ServerState driven through the model hooks without sockets.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <vector>

#include "common/files.h"
#include "kr/model/model.h"
#include "kr/model/model_hooks.h"
#include "kr/model/server_state.h"

namespace kr::test {

// Changes into a fresh directory for the lifetime of the object.
class ScratchDir {
public:
    ScratchDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchDir() { QDir::setCurrent(previous_); }
    void write(const QString& path, const QStringList& lines) {
        QDir().mkpath(QFileInfo(path).path());
        common::WriteTextLines(path, lines);
    }
    // Device configuration that switches target maintenance on (or off with value 0).
    void enableMaintenance(int value = 1) {
        write("ini_path.cfg", {"Config"});
        write("Config/zon-k.txt",
              {"[ОБЩ.]", "ТР.ВНУТР=0", "[УПР.]", "Тр.Внутр=" + QString::number(value)});
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// One RM session on a shared server.
struct Rm {
    Rm(ServerState& server, int rm) : server(server) { session.rmNumber = rm; }
    ServerState& server;
    SessionSettings session;
    std::vector<QByteArray> sent;
    TickContext ctx{server, session, [this](const QByteArray& text) { sent.push_back(text); }};

    void interpret(const Codogram& c) { InterpretCodogram(ctx, c); }
};

// Removes and returns everything queued.
inline std::vector<Codogram> Drain(ServerState& server) {
    std::lock_guard lock(server.outgoing.mutex);
    std::vector<Codogram> out(server.outgoing.items.begin(), server.outgoing.items.end());
    server.outgoing.items.clear();
    return out;
}

inline std::vector<Target> Targets(ServerState& server) {
    std::lock_guard lock(server.model->targetsMutex);
    return server.model->targets;
}

inline std::vector<Echo> Echoes(ServerState& server) {
    std::lock_guard lock(server.model->echoesMutex);
    return server.model->echoes;
}

}  // namespace kr::test
