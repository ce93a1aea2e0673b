/*
 * Opens an outgoing IPv4 TCP connection from a chosen source address with a raw socket, then hands
 * the connected descriptor to a QTcpSocket. ConnectFrom binds and starts a non-blocking connect.
 * PendingConnect, a child of the socket, waits on a write notifier, reads SO_ERROR, and either
 * passes the descriptor to the socket or closes it. The callback runs at most once.
 */
#include "tools/kr_load/source_address.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace krload {
namespace {

sockaddr_in Ipv4(const QHostAddress& address, quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // toIPv4Address is in host order; htonl turns it into network order. Port 0 lets the kernel
    // pick the local port.
    a.sin_addr.s_addr = htonl(address.toIPv4Address());
    return a;
}

// A connection under way: owns its descriptor until it is handed to the socket.
class PendingConnect : public QObject {
public:
    PendingConnect(QTcpSocket& socket, int fd, std::function<void(bool)> done)
        : QObject(&socket),
          socket_(socket),
          fd_(fd),
          done_(std::move(done)),
          notifier_(fd, QSocketNotifier::Write) {
        connect(&notifier_, &QSocketNotifier::activated, this, &PendingConnect::finish);
    }
    ~PendingConnect() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void finish() {
        // Disabled so that a second writable report cannot call finish again while deletion is
        // pending.
        notifier_.setEnabled(false);
        int error = 0;
        socklen_t length = sizeof error;
        // A nonzero SO_ERROR means the connection was refused or could not be made; on success
        // setSocketDescriptor takes the descriptor.
        const bool made = ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                          error == 0 && socket_.setSocketDescriptor(fd_);
        // The socket now owns the descriptor, so the destructor must not close it.
        if (made) fd_ = -1;
        // The callback is moved out before deleteLater, which defers the deletion until after this
        // call returns.
        const auto done = std::move(done_);
        deleteLater();
        done(made);
    }

private:
    QTcpSocket& socket_;
    int fd_;
    std::function<void(bool)> done_;
    QSocketNotifier notifier_;
};

}  // namespace

void ConnectFrom(QTcpSocket& socket, const QHostAddress& source, const QHostAddress& server,
                 quint16 port, std::function<void(bool connected)> done) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in local = Ipv4(source, 0);
    const sockaddr_in remote = Ipv4(server, port);
    // A non-blocking connect normally fails with EINPROGRESS; an immediate success is accepted
    // too.
    const bool started =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
        (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 ||
         errno == EINPROGRESS);
    if (!started) {
        if (fd >= 0) ::close(fd);
        // In this case done(false) runs before ConnectFrom returns.
        done(false);
        return;
    }
    // The notifier reports when the connection is made or has failed; a connection made at
    // once is writable at once too.
    new PendingConnect(socket, fd, std::move(done));
}

}  // namespace krload
