#pragma once

#include <QHostAddress>
#include <QString>

namespace kr {

// A TCP socket bound to an address and port that does not listen yet: the port is taken (a
// second program asking for it is refused at once) while connections are still turned away
// until Listen() is called. Closes the socket unless it was handed on.
class BoundSocket {
public:
    BoundSocket() = default;
    ~BoundSocket();
    BoundSocket(BoundSocket&& other) noexcept;
    BoundSocket& operator=(BoundSocket&& other) noexcept;
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    // Binds to `address` (QHostAddress::Any: every IPv4 and IPv6 address) and `port`. On
    // failure the socket is not valid and the reason goes to *why.
    static BoundSocket Bind(const QHostAddress& address, quint16 port, QString* why);

    bool isValid() const { return descriptor_ >= 0; }
    // Starts listening; on success the descriptor is handed to the caller, who closes it.
    int Listen(int backlog, QString* why);

private:
    explicit BoundSocket(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace kr
