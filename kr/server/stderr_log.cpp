/*
 * Formats log messages and writes them to stderr in one of two forms. The plain form carries a
 * timestamp; the journal form puts a syslog priority on every line. The form is chosen once per
 * process by matching JOURNAL_STREAM against stderr's device and inode. Writes are serialized by a
 * function-local mutex and flushed at once.
 */
#include "kr/server/stderr_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <cstdio>
#include <mutex>

namespace kr {

QByteArray FormatLogMessage(LogLevel level, const QString& text, bool journal, const QTime& time) {
    const QString word = level == LogLevel::Error     ? QStringLiteral("error: ")
                         : level == LogLevel::Warning ? QStringLiteral("warning: ")
                                                      : QString();
    if (!journal) {
        return (time.toString(QStringLiteral("hh:mm:ss.zzz ")) + word + text + u'\n').toLocal8Bit();
    }
    const QString priority = QStringLiteral("<%1>").arg(int(level));
    QString out;
    // Splitting after the level word is joined gives each line its own priority, so an error
    // "a\nb" becomes "<3>error: a\n<3>b\n".
    for (const QString& line : (word + text).split(u'\n')) out += priority + line + u'\n';
    return out.toLocal8Bit();
}

bool StderrIsJournal() {
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    // Covers both a missing colon (-1) and an empty device part (0).
    if (colon <= 0) return false;
    bool deviceOk = false, inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    struct stat st {};
    return deviceOk && inodeOk && ::fstat(STDERR_FILENO, &st) == 0 &&
           qulonglong(st.st_dev) == device && qulonglong(st.st_ino) == inode;
}

void LogToStderr(LogLevel level, const QString& text) {
    // Evaluated on the first call only, so later changes to stderr or the environment are not
    // noticed.
    static const bool journal = StderrIsJournal();
    static std::mutex mutex;
    const QByteArray out = FormatLogMessage(level, text, journal, QTime::currentTime());
    std::lock_guard lock(mutex);
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

}  // namespace kr
