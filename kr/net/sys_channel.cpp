/*
 * Builds the SYS channel's answer bytes and journal lines, and keeps the journal file. Each append
 * writes under a mutex, rotating the file first when needed. The failing_ flag and lost_ counter
 * turn a run of failed writes into one notice at its start and one at its end.
 */
#include "kr/net/sys_channel.h"

#include <QDir>
#include <QFile>

namespace kr {
namespace {

constexpr char kLogName[] = "kr_sys.log";
constexpr char kOldLogName[] = "kr_sys.log.1";

// Bytes below 0x20 and DEL count as control; bytes 0x80 and up are written unchanged.
bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

}  // namespace

QByteArray SysAnswer(const StationTable& stations) {
    QByteArray answer(5, '\0');
    for (int rm = 1; rm <= 5; ++rm) answer[rm - 1] = stations.rmConnected(rm) ? 1 : 0;
    return answer;
}

QByteArray SysLogDataLine(const QByteArray& payloadText) {
    QByteArray line("Data:::: ");
    int chars = 0;
    for (qsizetype i = 0; i < payloadText.size(); ++i) {
        // The cut is checked only when another byte remains, so a text of exactly kSysLogTextChars
        // bytes gets no suffix; an escaped byte counts as one character.
        if (chars == kSysLogTextChars) {
            line += " ... (" + QByteArray::number(payloadText.size()) + " bytes)";
            break;
        }
        const char c = payloadText[i];
        if (IsControl(c)) {
            static const char kHex[] = "0123456789ABCDEF";
            const auto u = static_cast<unsigned char>(c);
            line += "\\x";
            line += kHex[u >> 4];
            line += kHex[u & 15];
        } else {
            line += c;
        }
        ++chars;
    }
    return line;
}

SysLog::SysLog(QString dir, Notice notice, qint64 rotateBytes)
    : dir_(std::move(dir)), notice_(std::move(notice)), rotateBytes_(rotateBytes) {}

QString SysLog::path() const {
    return QDir(dir_).filePath(QLatin1String(kLogName));
}

void SysLog::append(const QByteArray& line) {
    std::lock_guard lock(mutex_);
    QString why;
    const bool ok = write(line + "\r\n", &why);
    // No change of state: while the journal keeps failing, each further dropped line adds one to
    // lost_.
    if (ok == !failing_) {
        if (!ok) ++lost_;
        return;
    }
    failing_ = !ok;
    if (!notice_) {
        lost_ = 0;
        return;
    }
    // The line that starts the failure is the first lost one, so three failing appends followed by
    // a good one report 3 lost lines.
    if (!ok) {
        lost_ = 1;
        notice_(true, QStringLiteral("%1 cannot be written (%2); SYS events are not recorded "
                                     "until it can")
                          .arg(QDir::toNativeSeparators(path()), why));
    } else {
        notice_(false, QStringLiteral("%1 is written again; %2 lines were lost")
                           .arg(QDir::toNativeSeparators(path()))
                           .arg(lost_));
        lost_ = 0;
    }
}

bool SysLog::write(const QByteArray& bytes, QString* why) {
    const QString name = path();
    QFile file(name);
    // A missing or empty file is never rotated, so a single line larger than the limit is still
    // written; the old file is removed first because QFile::rename does not overwrite.
    if (file.size() > 0 && file.size() + bytes.size() > rotateBytes_) {
        const QString old = QDir(dir_).filePath(QLatin1String(kOldLogName));
        QFile::remove(old);
        if (!QFile::rename(name, old)) {
            // Without the rename the file would grow on: it is begun afresh instead.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *why = file.errorString();
                return false;
            }
            file.close();
        }
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *why = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

}  // namespace kr
