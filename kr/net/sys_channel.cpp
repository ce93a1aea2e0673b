#include "kr/net/sys_channel.h"

#include <QDir>
#include <QFile>
#include <mutex>

namespace kr {

QByteArray SysAnswer(const StationTable& stations) {
    QByteArray answer(5, '\0');
    for (int rm = 1; rm <= 5; ++rm) answer[rm - 1] = stations.rmConnected(rm) ? 1 : 0;
    return answer;
}

void AppendSysLog(const QString& dir, const QByteArray& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    QFile file(QDir(dir).filePath(QStringLiteral("kr_sys.log")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line + "\r\n");
}

}  // namespace kr
