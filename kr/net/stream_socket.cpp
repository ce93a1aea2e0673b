/*
 * Wraps an accepted socket descriptor for a Qt event loop, in non-blocking mode. A read notifier
 * pulls bytes in bounded chunks and passes them to the received event. write appends to out_, and
 * flush pushes that buffer with send, enabling the write notifier only while the kernel accepts no
 * more. End of stream, receive errors and send errors each go to their own event, and a send error
 * closes the descriptor first. shutdownWhenSent half-closes the write side once out_ has drained.
 */
#include "kr/net/stream_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSocketNotifier>
#include <cerrno>

namespace kr {
namespace {

// One read notification takes at most this much, so that a fast sender cannot keep the
// thread from its ticks; the notification comes again while bytes wait.
constexpr int kReadChunk = 16384;
// At most 4 * 16384 = 64 KiB are read per notification.
constexpr int kReadsPerNotification = 4;

QString PeerOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // A failed lookup yields an empty name.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    QHostAddress host(reinterpret_cast<sockaddr*>(&address));
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    // An IPv4-mapped IPv6 peer is printed in plain IPv4 form.
    if (mapped) host = QHostAddress(v4);
    quint16 port = 0;
    if (address.ss_family == AF_INET) {
        port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    } else if (address.ss_family == AF_INET6) {
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    return QStringLiteral("%1:%2").arg(host.toString()).arg(port);
}

}  // namespace

StreamSocket::StreamSocket() = default;

StreamSocket::~StreamSocket() {
    close();
}

bool StreamSocket::attach(qintptr descriptor, int bufferBytes) {
    const int fd = int(descriptor);
    const int flags = ::fcntl(fd, F_GETFL);
    // On failure the caller still owns the descriptor; RunConnection closes it.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    fd_ = fd;
    peer_ = PeerOf(fd);
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    // The write notifier stays off until a send would block; a writable socket would otherwise
    // fire it continually.
    writeNotifier_->setEnabled(false);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { flush(); });
    return true;
}

void StreamSocket::onReadable() {
    char buffer[kReadChunk];
    for (int i = 0; i < kReadsPerNotification && isOpen(); ++i) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (events_.received) events_.received(buffer, n);
            continue;
        }
        // A retry after EINTR still uses up one of the iterations.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // recv returning 0 is an orderly end of stream, reported as error 0 and so as peerClosed.
        const int error = n < 0 ? errno : 0;
        // Reading stops before either event fires, so a finished stream raises no more
        // notifications.
        stopReading();
        if (error == 0) {
            if (events_.peerClosed) events_.peerClosed();
        } else if (events_.receiveFailed) {
            events_.receiveFailed(error);
        }
        return;
    }
}

void StreamSocket::stopReading() {
    if (readNotifier_) readNotifier_->setEnabled(false);
}

bool StreamSocket::write(const QByteArray& bytes) {
    if (!isOpen()) return false;
    out_.append(bytes);
    return flush();
}

bool StreamSocket::flush() {
    while (isOpen() && sent_ < out_.size()) {
        const ssize_t n =
            ::send(fd_, out_.constData() + sent_, size_t(out_.size() - sent_), MSG_NOSIGNAL);
        // A partial send advances sent_; the sent prefix stays in out_ until the whole buffer has
        // gone.
        if (n >= 0) {
            sent_ += n;
            continue;
        }
        if (errno == EINTR) continue;
        // Returns true with bytes still pending; the write notifier calls flush again once the
        // socket is writable.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            writeNotifier_->setEnabled(true);
            return true;
        }
        const int error = errno;
        // Closing before the event means its handler already sees isOpen() as false.
        close();
        if (events_.sendFailed) events_.sendFailed(error);
        return false;
    }
    if (!isOpen()) return false;
    out_.clear();
    sent_ = 0;
    writeNotifier_->setEnabled(false);
    // A half-close requested earlier by shutdownWhenSent is carried out now that nothing remains
    // to send.
    if (shutdownPending_) ::shutdown(fd_, SHUT_WR);
    return true;
}

void StreamSocket::shutdownWhenSent() {
    shutdownPending_ = true;
    if (isOpen() && bytesToWrite() == 0) ::shutdown(fd_, SHUT_WR);
}

void StreamSocket::close() {
    // Returning early makes repeated calls harmless, which the destructor relies on.
    if (!isOpen()) return;
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kr
