// KR's log on stderr, which the windowed and the headless KR both write. Thread-safe.
#pragma once

#include <QString>

namespace kr {

// Writes one message to stderr, time-stamped; an error's text is written as it stands, line
// breaks included, as a message box would show it.
void LogToStderr(bool error, const QString& text);

}  // namespace kr
