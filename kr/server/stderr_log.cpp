#include "kr/server/stderr_log.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace kr {

void LogToStderr(bool error, const QString& text) {
    static std::mutex mutex;
    const QByteArray out =
        (QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz ")) +
         (error ? QStringLiteral("error: ") : QString()) + text + QLatin1Char('\n'))
            .toLocal8Bit();
    std::lock_guard lock(mutex);
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

}  // namespace kr
