// KR's log on stderr, which the windowed and the headless KR both write. Thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>

namespace kr {

// A message's priority, valued as syslog and sd-daemon number them.
enum class LogLevel { Error = 3, Warning = 4, Info = 6 };

// The bytes LogToStderr writes for one message. To a terminal or a file: the time
// "hh:mm:ss.zzz ", "error: " or "warning: " and the text as it stands, line breaks
// included, as a message box would show it. To systemd's journal (`journal`): no time, which
// the journal keeps itself, and every line led by its priority ("<3>" for an error), since
// the journal takes each line as an entry of its own.
QByteArray FormatLogMessage(LogLevel level, const QString& text, bool journal, const QTime& time);

// True when stderr is the stream systemd connected to the journal: JOURNAL_STREAM names the
// device and inode of stderr.
bool StderrIsJournal();

// Writes one message to stderr (see FormatLogMessage).
void LogToStderr(LogLevel level, const QString& text);
inline void LogToStderr(bool error, const QString& text) {
    LogToStderr(error ? LogLevel::Error : LogLevel::Info, text);
}

}  // namespace kr
