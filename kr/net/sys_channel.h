// The SYS channel's plain parts: the five-byte answer that tells which RMs are connected, and
// "kr_sys.log", the journal of the channel's events.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

#include "kr/model/station_table.h"

namespace kr {

// Byte i-1 is 1 when RM i (1-5) is connected, else 0.
QByteArray SysAnswer(const StationTable& stations);

// The journal line of one request: "Data:::: " and the payload's text. Control bytes (line
// ends included) are written as \xHH, so that no payload can make lines of its own; a text
// longer than kSysLogTextChars is cut there and followed by " ... (N bytes)", N the length of
// the whole text. Printable text, the ordinary request, is written as it is.
constexpr int kSysLogTextChars = 200;
QByteArray SysLogDataLine(const QByteArray& payloadText);

// "kr_sys.log" in a folder: each line (CR LF ended) is appended with the file opened, written
// and closed each time; lines of different threads never interleave. When a line would take
// the file past `rotateBytes`, it is renamed to "kr_sys.log.1" (replacing the one before) and
// a new one is begun, so that the two never hold much more than twice that. A journal that
// cannot be written never takes the channel down: the lines are dropped, and `notice` is told
// once when writing starts failing and once when it works again.
//
// Threads: any; it guards itself. `notice` is called from the thread that appends.
class SysLog {
public:
    static constexpr qint64 kRotateBytes = 1 << 20;
    using Notice = std::function<void(bool error, const QString& text)>;

    explicit SysLog(QString dir, Notice notice = {}, qint64 rotateBytes = kRotateBytes);

    void append(const QByteArray& line);
    // A request's line (see SysLogDataLine).
    void appendData(const QByteArray& payloadText) { append(SysLogDataLine(payloadText)); }

    QString path() const;

private:
    bool write(const QByteArray& bytes, QString* why);

    const QString dir_;
    const Notice notice_;
    const qint64 rotateBytes_;
    std::mutex mutex_;
    bool failing_ = false;
    qint64 lost_ = 0;
};

}  // namespace kr
