// KR without windows: starts the server on a port, logs to stderr, and runs until SIGINT or
// SIGTERM, then closes every connection and joins every thread. Main thread only.
#pragma once

#include <QString>

namespace kr {

struct KrServerOptions;

// Writes one message to stderr (thread-safe), time-stamped; an error's text is written as it
// stands, line breaks included, as a message box would show it.
void LogToStderr(bool error, const QString& text);

// Needs a QCoreApplication. Returns the process exit status: 0 after a signal, 1 when a port
// cannot be bound.
int RunHeadless(quint16 port, const KrServerOptions& options);

}  // namespace kr
