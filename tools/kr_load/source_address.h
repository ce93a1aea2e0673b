// Connections from a chosen loopback source address (127.0.0.2 and up reach lo on Linux
// without any set-up), so that a server sees them as another machine. Used by the load
// tool's floods and by the tests. The socket and the callback belong to the caller's thread,
// which must run an event loop.
#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <functional>

namespace krload {

// Connects from `source` (IPv4) to `server`:`port` without blocking and hands the connection
// to `socket` (which must be unconnected) once it is made; then calls `done(true)`, or
// `done(false)` when it was refused or could not be made. `done` is not called if `socket`
// goes first. (QTcpSocket::bind plus connectToHost would try again after a reset.)
void ConnectFrom(QTcpSocket& socket, const QHostAddress& source, const QHostAddress& server,
                 quint16 port, std::function<void(bool connected)> done);

}  // namespace krload
