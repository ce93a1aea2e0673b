#include "kr/net/bound_socket.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kr {
namespace {

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The socket address and the family for `address`; Any is the IPv6 wildcard that also takes
// IPv4 (V6ONLY off).
socklen_t SocketAddress(const QHostAddress& address, quint16 port, sockaddr_storage* storage,
                        bool* dualStack) {
    *storage = {};
    *dualStack = address == QHostAddress(QHostAddress::Any);
    if (address.protocol() == QAbstractSocket::IPv4Protocol ||
        address == QHostAddress(QHostAddress::AnyIPv4)) {
        auto* in = reinterpret_cast<sockaddr_in*>(storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof *in;
    }
    auto* in6 = reinterpret_cast<sockaddr_in6*>(storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    if (!*dualStack) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool number = false;
            const uint index = scope.toUInt(&number);
            in6->sin6_scope_id = number ? index : ::if_nametoindex(scope.toLocal8Bit().constData());
        }
    }
    return sizeof *in6;
}

}  // namespace

BoundSocket::~BoundSocket() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

BoundSocket::BoundSocket(BoundSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

BoundSocket& BoundSocket::operator=(BoundSocket&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

BoundSocket BoundSocket::Bind(const QHostAddress& address, quint16 port, QString* why) {
    sockaddr_storage storage;
    bool dualStack = false;
    socklen_t length = SocketAddress(address, port, &storage, &dualStack);
    int descriptor = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0 && dualStack && errno == EAFNOSUPPORT) {
        // No IPv6 on this host: every IPv4 address instead.
        length = SocketAddress(QHostAddress(QHostAddress::AnyIPv4), port, &storage, &dualStack);
        descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (descriptor < 0) {
        *why = SystemError();
        return {};
    }
    BoundSocket socket(descriptor);
    const int v6Only = dualStack ? 0 : 1;
    if (storage.ss_family == AF_INET6)
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
    const auto* where = reinterpret_cast<const sockaddr*>(&storage);
    // Bound without address reuse, the port cannot be taken by anyone else while it waits to
    // listen. Only when that fails is reuse asked for, which succeeds where nothing but the
    // closing connections of an earlier server hold the port, so that a restart takes it back.
    if (::bind(descriptor, where, length) != 0) {
        const int on = 1;
        if (errno != EADDRINUSE ||
            ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(descriptor, where, length) != 0) {
            *why = SystemError();
            return {};
        }
    }
    return socket;
}

int BoundSocket::Listen(int backlog, QString* why) {
    // Connections accepted from now on leave the port reusable when they linger after a stop.
    const int on = 1;
    ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::listen(descriptor_, backlog) != 0) {
        *why = SystemError();
        return -1;
    }
    return std::exchange(descriptor_, -1);
}

}  // namespace kr
