#include "kr/net/kr_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>
#include <QTcpServer>
#include <functional>

#include "kr/net/session_threads.h"
#include "kr/net/sys_channel.h"

namespace kr {
namespace {

// Connections the kernel may hold for a listener before it accepts them.
constexpr int kListenBacklog = 5;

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
    SysListener(SysLog& journal, std::function<void(qintptr)> onAccept)
        : DescriptorListener(std::move(onAccept)), journal_(journal) {
        journal_.append("CSysSocket");
    }
    ~SysListener() override { journal_.append("~~~~CSysSocket"); }

private:
    SysLog& journal_;
};

// The peer of an accepted descriptor; false when it has already gone.
bool PeerOf(qintptr descriptor, QHostAddress* address, quint16* port) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return false;
    QHostAddress peer(reinterpret_cast<const sockaddr*>(&storage));
    *address = PlainAddress(peer);
    *port = storage.ss_family == AF_INET6
                ? ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port)
                : ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    return true;
}

// Closes with a reset: the peer learns at once, and no closing state stays behind for each
// refused connection of a flood.
void CloseAtOnce(qintptr descriptor) {
    const linger reset{1, 0};
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(int(descriptor));
}

QString PeerText(const QHostAddress& address, quint16 port) {
    return QStringLiteral("%1:%2").arg(address.toString()).arg(port);
}

// "port 2049" on every address, "127.0.0.1 port 2049" on one.
QString Where(const QHostAddress& address, quint16 port) {
    if (address == QHostAddress(QHostAddress::Any)) return QStringLiteral("port %1").arg(port);
    return QStringLiteral("%1 port %2").arg(address.toString()).arg(port);
}

const char* ChannelName(Channel channel) {
    return channel == Channel::Rm ? "RM" : "SYS";
}

QString CannotListen(const QHostAddress& address, quint16 port, Channel channel,
                     const QString& reason) {
    return QStringLiteral("cannot listen for %1 on %2: %3")
        .arg(channel == Channel::Sys ? QStringLiteral("SYS requests") : QStringLiteral("RMs"),
             Where(address, port), reason);
}

}  // namespace

KrServer::KrServer(KrServerOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      state_(std::make_unique<ServerState>()),
      sysLog_(options_.workDir, [this](bool error, const QString& text) { log(error, text); }),
      admission_(options_.limits, options_.allow) {
    refusalSummary_.setSingleShot(true);
    connect(&refusalSummary_, &QTimer::timeout, this, &KrServer::logRefusalSummary);
    listenTimer_.setSingleShot(true);
    connect(&listenTimer_, &QTimer::timeout, this, &KrServer::beginListening);
    unregisteredSummary_.setSingleShot(true);
    connect(&unregisteredSummary_, &QTimer::timeout, this, &KrServer::logUnregisteredSummary);
}

KrServer::~KrServer() {
    stop();
}

bool KrServer::bind(const QHostAddress& address, quint16 port, Channel channel, QString* why) {
    QString reason;
    BoundSocket socket = BoundSocket::Bind(address, port, &reason);
    if (!socket.isValid()) {
        *why = CannotListen(address, port, channel, reason);
        return false;
    }
    bound_.push_back({std::move(socket), address, port, channel});
    return true;
}

bool KrServer::listenOn(Pending& pending, QString* why) {
    const Channel channel = pending.channel;
    const auto onAccept = [this, channel](qintptr d) { accept(d, channel); };
    std::unique_ptr<DescriptorListener> listener =
        channel == Channel::Sys ? std::make_unique<SysListener>(sysLog_, onAccept)
                                : std::make_unique<DescriptorListener>(onAccept);
    QString reason;
    const int descriptor = pending.socket.Listen(kListenBacklog, &reason);
    if (descriptor < 0) {
        *why = CannotListen(pending.address, pending.port, channel, reason);
        return false;
    }
    if (!listener->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        *why = CannotListen(pending.address, pending.port, channel, listener->errorString());
        return false;
    }
    listeners_.push_back(std::move(listener));
    return true;
}

bool KrServer::start(quint16 port, QString* error) {
    stop();
    const auto fail = [&](const QString& why) {
        bound_.clear();
        log(true, why);
        if (error) *error = why;
        return false;
    };
    if (port == 0 || port == 65535) {
        return fail(QStringLiteral("port %1 cannot be used: the RM port must be 1 to 65534, "
                                   "the SYS port is the next one")
                        .arg(port));
    }
    std::vector<QHostAddress> addresses = options_.listen;
    if (addresses.empty()) addresses.emplace_back(QHostAddress::Any);
    QString why;
    for (const QHostAddress& address : addresses) {
        if (!bind(address, port, Channel::Rm, &why) ||
            !bind(address, quint16(port + 1), Channel::Sys, &why)) {
            return fail(why);
        }
    }
    port_ = port;
    if (options_.bindWaitMs <= 0) {
        beginListening();
        return isListening();
    }
    listenTimer_.start(options_.bindWaitMs);
    return true;
}

// Every bound port listens, or none does.
void KrServer::beginListening() {
    QString why;
    for (Pending& pending : bound_) {
        if (!listenOn(pending, &why)) {
            bound_.clear();
            for (auto& listener : listeners_) listener->close();
            listeners_.clear();
            log(true, why);
            Q_EMIT listenFailed(why);
            return;
        }
    }
    bound_.clear();
    QString line = QStringLiteral("listening for RMs on port %1 and SYS requests on port %2")
                       .arg(port_)
                       .arg(port_ + 1);
    if (!options_.listen.empty()) {
        QStringList shown;
        for (const QHostAddress& address : options_.listen) shown << address.toString();
        line += QStringLiteral(" on %1").arg(shown.join(QStringLiteral(", ")));
    }
    if (!options_.allow.servesEveryone()) {
        QStringList shown;
        for (const Network& network : options_.allow.networks()) shown << network.toString();
        line += QStringLiteral("; serving only %1").arg(shown.join(QStringLiteral(", ")));
    }
    log(false, line);
}

void KrServer::stop() {
    listenTimer_.stop();
    bound_.clear();
    for (auto& listener : listeners_) listener->close();
    listeners_.clear();
    for (const Connection& c : connections_) {
        c.thread->requestInterruption();
        c.thread->quit();
    }
    for (const Connection& c : connections_) {
        c.thread->wait();
        { std::lock_guard lock(threadsEnded_); }
        delete c.thread;
        admission_.closed(c.ticket);
    }
    connections_.clear();
    logRefusalSummary();
    logUnregisteredSummary();
}

bool KrServer::isListening() const {
    return !listeners_.empty() && listeners_.front()->isListening();
}

int KrServer::connectionCount() {
    reap();
    return int(connections_.size());
}

std::array<bool, 5> KrServer::connectedRms() const {
    std::array<bool, 5> connected{};
    for (int rm = 1; rm <= 5; ++rm) connected[rm - 1] = state_->stations.rmConnected(rm);
    return connected;
}

void KrServer::accept(qintptr descriptor, Channel channel) {
    reap();
    QHostAddress peer;
    quint16 peerPort = 0;
    if (!PeerOf(descriptor, &peer, &peerPort)) {
        CloseAtOnce(descriptor);  // reset before it was taken
        return;
    }
    QString why;
    Admission::Ticket evicted = 0;
    const std::optional<Admission::Ticket> ticket = admission_.admit(channel, peer, &why, &evicted);
    if (!ticket) {
        refuse(descriptor, channel, PeerText(peer, peerPort), why);
        return;
    }
    if (evicted) evict(evicted, channel, PeerText(peer, peerPort), why);
    const bool sys = channel == Channel::Sys;
    if (sys) sysLog_.append("OnAccept");
    ThreadSetup setup{state_.get(), options_.limits,
                      [this](bool error, const QString& text) { log(error, text); },
                      [this](bool error, const QString& text) { logUnregistered(error, text); },
                      &sysLog_};
    if (sys) {
        setup.requested = [this, t = *ticket] { admission_.requested(t); };
    } else {
        setup.registered = [this, t = *ticket] { admission_.registered(t); };
    }
    QThread* thread = sys ? static_cast<QThread*>(new CSysThread(descriptor, std::move(setup)))
                          : new CKRThread(descriptor, std::move(setup));
    connect(thread, &QThread::finished, this, &KrServer::reap, Qt::QueuedConnection);
    // The thread's last use of its object ends in a lock that the main thread takes before
    // it deletes the object, so that the order is one ThreadSanitizer sees too: QThread::wait
    // on a thread that has already finished returns on Qt's own lock, which it cannot see.
    connect(
        thread, &QThread::finished, thread, [this] { std::lock_guard lock(threadsEnded_); },
        Qt::DirectConnection);
    connections_.push_back({thread, *ticket, PeerText(peer, peerPort)});
    thread->start();
}

void KrServer::refuse(qintptr descriptor, Channel channel, const QString& peer,
                      const QString& why) {
    CloseAtOnce(descriptor);
    logLimited(QStringLiteral("[%1] connection refused on the %2 port: %3")
                   .arg(peer, QLatin1String(ChannelName(channel)), why));
}

// Ends the connection that gave its place up to `newcomer`. Its thread closes the socket
// when its event loop ends (at once, or as soon as it starts) and is reaped as usual.
void KrServer::evict(Admission::Ticket ticket, Channel channel, const QString& newcomer,
                     const QString& why) {
    for (const Connection& c : connections_) {
        if (c.ticket != ticket) continue;
        c.thread->requestInterruption();
        c.thread->quit();
        logLimited(QStringLiteral("[%1] connection closed on the %2 port to make room for %3: %4")
                       .arg(c.peer, QLatin1String(ChannelName(channel)), newcomer, why));
        return;
    }
}

// Refusals and connections closed for room: a few lines one by one, the rest summed up.
void KrServer::logLimited(const QString& line) {
    for (const QString& shown : refusals_.refused(ClockMs(), line)) log(false, shown);
    if (const std::optional<qint64> due = refusals_.summaryDueMs();
        due && !refusalSummary_.isActive()) {
        refusalSummary_.start(int(std::max<qint64>(*due - ClockMs(), 0)));
    }
}

// The refusals held back in the last window, in one line (at once when stopping).
void KrServer::logRefusalSummary() {
    const qint64 due = refusals_.summaryDueMs().value_or(ClockMs());
    if (const std::optional<QString> line = refusals_.summary(std::max(due, ClockMs())))
        log(false, *line);
}

// From a session thread: a few lines one by one in each window, the rest summed up when it
// ends (by a timer of the main thread, asked for once per window).
void KrServer::logUnregistered(bool error, const QString& text) {
    QStringList lines;
    bool post = false;
    {
        std::lock_guard lock(unregisteredMutex_);
        lines = unregisteredLines_.refused(ClockMs(), text);
        if (unregisteredLines_.summaryDueMs() && !unregisteredSummaryPosted_) {
            unregisteredSummaryPosted_ = true;
            post = true;
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A window's summary may come first; the line itself is last.
        const bool own = i == lines.size() - 1 && lines[i] == text;
        log(own && error, lines[i]);
    }
    if (!post) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            std::optional<qint64> due;
            {
                std::lock_guard lock(unregisteredMutex_);
                due = unregisteredLines_.summaryDueMs();
            }
            unregisteredSummary_.start(
                int(std::max<qint64>(due.value_or(ClockMs()) - ClockMs(), 0)));
        },
        Qt::QueuedConnection);
}

void KrServer::logUnregisteredSummary() {
    std::optional<QString> line;
    {
        std::lock_guard lock(unregisteredMutex_);
        unregisteredSummaryPosted_ = false;
        const qint64 due = unregisteredLines_.summaryDueMs().value_or(ClockMs());
        line = unregisteredLines_.summary(std::max(due, ClockMs()));
    }
    if (line) log(false, *line);
}

// Deletes the threads whose connection has ended and gives back their places.
void KrServer::reap() {
    std::erase_if(connections_, [this](const Connection& c) {
        if (!c.thread->isFinished()) return false;
        c.thread->wait();
        { std::lock_guard lock(threadsEnded_); }
        delete c.thread;
        admission_.closed(c.ticket);
        return true;
    });
}

void KrServer::log(bool error, const QString& text) {
    Q_EMIT logMessage(error, text);
}

}  // namespace kr
