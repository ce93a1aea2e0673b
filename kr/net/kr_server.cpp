#include "kr/net/kr_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "kr/net/session_threads.h"
#include "kr/net/sys_channel.h"

namespace kr {
namespace {

// A listener that hands every accepted descriptor on instead of making a socket in the
// listening thread.
class DescriptorListener : public QTcpServer {
public:
    explicit DescriptorListener(std::function<void(qintptr)> onAccept)
        : onAccept_(std::move(onAccept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { onAccept_(descriptor); }

private:
    std::function<void(qintptr)> onAccept_;
};

// The SYS listener notes in kr_sys.log when it is made and when it goes away.
class SysListener : public DescriptorListener {
public:
    SysListener(QString workDir, std::function<void(qintptr)> onAccept)
        : DescriptorListener(std::move(onAccept)), workDir_(std::move(workDir)) {
        AppendSysLog(workDir_, "CSysSocket");
    }
    ~SysListener() override { AppendSysLog(workDir_, "~~~~CSysSocket"); }

private:
    QString workDir_;
};

}  // namespace

KrServer::KrServer(KrServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), state_(std::make_unique<ServerState>()) {}

KrServer::~KrServer() {
    stop();
}

bool KrServer::start(quint16 port, QString* error) {
    stop();
    const auto fail = [&](const QString& why) {
        rmListener_.reset();
        sysListener_.reset();
        log(true, why);
        if (error) *error = why;
        return false;
    };
    if (port == 0 || port == 65535) {
        return fail(QStringLiteral("port %1 cannot be used: the RM port must be 1 to 65534, "
                                   "the SYS port is the next one")
                        .arg(port));
    }
    rmListener_ = std::make_unique<DescriptorListener>([this](qintptr d) { accept(d, false); });
    sysListener_ =
        std::make_unique<SysListener>(options_.workDir, [this](qintptr d) { accept(d, true); });
    if (!rmListener_->listen(QHostAddress::Any, port)) {
        return fail(QStringLiteral("cannot listen for RMs on port %1: %2")
                        .arg(port)
                        .arg(rmListener_->errorString()));
    }
    if (!sysListener_->listen(QHostAddress::Any, port + 1)) {
        return fail(QStringLiteral("cannot listen for SYS requests on port %1: %2")
                        .arg(port + 1)
                        .arg(sysListener_->errorString()));
    }
    port_ = port;
    log(false, QStringLiteral("listening for RMs on port %1 and SYS requests on port %2")
                   .arg(port)
                   .arg(port + 1));
    return true;
}

void KrServer::stop() {
    if (rmListener_) rmListener_->close();
    if (sysListener_) sysListener_->close();
    rmListener_.reset();
    sysListener_.reset();
    for (QThread* thread : threads_) {
        thread->requestInterruption();
        thread->quit();
    }
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
    threads_.clear();
}

bool KrServer::isListening() const {
    return rmListener_ && rmListener_->isListening();
}

int KrServer::connectionCount() {
    reap();
    return int(threads_.size());
}

std::array<bool, 5> KrServer::connectedRms() const {
    std::array<bool, 5> connected{};
    for (int rm = 1; rm <= 5; ++rm) connected[rm - 1] = state_->stations.rmConnected(rm);
    return connected;
}

void KrServer::accept(qintptr descriptor, bool sys) {
    if (sys) AppendSysLog(options_.workDir, "OnAccept");
    reap();
    if (int(threads_.size()) >= options_.limits.maxConnections) {
        QTcpSocket refused;
        refused.setSocketDescriptor(descriptor);
        log(true, QStringLiteral("refused a connection from %1: %2 connections are open")
                      .arg(refused.peerAddress().toString())
                      .arg(threads_.size()));
        refused.abort();
        return;
    }
    ThreadSetup setup{state_.get(), options_.limits,
                      [this](bool error, const QString& text) { log(error, text); },
                      options_.workDir};
    QThread* thread = sys ? static_cast<QThread*>(new CSysThread(descriptor, std::move(setup)))
                          : new CKRThread(descriptor, std::move(setup));
    connect(thread, &QThread::finished, this, &KrServer::reap, Qt::QueuedConnection);
    threads_.push_back(thread);
    thread->start();
}

// Deletes the threads whose connection has ended.
void KrServer::reap() {
    std::erase_if(threads_, [](QThread* thread) {
        if (!thread->isFinished()) return false;
        thread->wait();
        delete thread;
        return true;
    });
}

void KrServer::log(bool error, const QString& text) {
    Q_EMIT logMessage(error, text);
}

}  // namespace kr
