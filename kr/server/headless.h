// KR without windows (kr --headless and kr-server): starts the server on a port, logs to
// stderr, and runs until SIGINT or SIGTERM, then closes every connection and joins every
// thread. Main thread only.
#pragma once

#include <QString>

namespace kr {

struct KrServerOptions;

// Needs a QCoreApplication. Returns the process exit status: 0 after a signal, 1 when a port
// cannot be bound.
int RunHeadless(quint16 port, const KrServerOptions& options);

}  // namespace kr
