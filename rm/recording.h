// rm-scope's recordings: every block KR sent, with its arrival time, and the moments the
// link registered and was lost, so that a session can be shown again without KR.
//
// The file: a 20-byte header, then entries one after the other, all numbers little-endian.
//   header: "KR1RMREC" (8 bytes), format version (u16, 1), RM number (u16), the start as
//           milliseconds since 1970 UTC (i64)
//   entry:  time in ms since the start of the recording's clock (u32, never decreasing),
//           kind (u8: 1 block, 2 registered, 3 lost), length (u32, at most 4096), then that
//           many bytes: the block's payload, nothing, or the reason for the loss (UTF-8)
// A reader stops at the first entry that breaks these rules or is cut short and says where
// (entry number and byte offset); everything before it stands.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class QIODevice;

namespace rm {

inline constexpr char kRecordingMagic[] = "KR1RMREC";
inline constexpr int kRecordingVersion = 1;
inline constexpr int kRecordingHeaderBytes = 20;
inline constexpr int kRecordedEntryHeaderBytes = 9;
// Buffered entries are written out at least this often, so a crash loses at most this much.
inline constexpr int kRecordingFlushMs = 1000;

struct RecordingHeader {
    int version = kRecordingVersion;
    int rm = 1;
    qint64 startedMsSinceEpoch = 0;
};

struct RecordedEntry {
    enum Kind : quint8 { kBlock = 1, kRegistered = 2, kLost = 3 };
    qint64 atMs = 0;
    Kind kind = kBlock;
    QByteArray payload;
    bool operator==(const RecordedEntry&) const = default;
};

QByteArray EncodeRecordingHeader(const RecordingHeader& header);
QByteArray EncodeRecordedEntry(const RecordedEntry& entry);

// Reads a recording from a device positioned at its start, entry by entry.
class RecordingReader {
public:
    explicit RecordingReader(QIODevice& in);

    // The header is whole and of this format version; otherwise error() says why.
    bool isValid() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const RecordingHeader& header() const { return header_; }

    // The next entry; nothing at the end or at damage (then damage() says where).
    std::optional<RecordedEntry> next();
    const QString& damage() const { return damage_; }
    // Entries read so far, and the byte offset of the next one.
    qint64 entries() const { return entries_; }
    qint64 offset() const { return offset_; }
    // Goes back or forward to an entry boundary found before (offset(), entries() and the
    // time of the entry read last).
    bool seek(qint64 offset, qint64 entries, qint64 lastMs);

private:
    bool damaged(const QString& what);

    QIODevice& in_;
    RecordingHeader header_;
    QString error_;
    QString damage_;
    qint64 entries_ = 0;
    qint64 offset_ = kRecordingHeaderBytes;
    qint64 lastMs_ = 0;
};

// Writes a recording as the blocks arrive. Times are the caller's clock in ms, never
// decreasing; the recording keeps them as they are given. Entries wait in memory and go to
// the file every second (and at 64 KiB); a failing write stops the recording and says so once.
class RecordingWriter : public QObject {
    Q_OBJECT
public:
    explicit RecordingWriter(QObject* parent = nullptr);
    ~RecordingWriter() override;

    // Replaces `path` with a new recording of RM `rm`; false and why when it cannot.
    bool open(const QString& path, int rm, QString* error);
    void block(qint64 atMs, const QByteArray& payload);
    void registered(qint64 atMs);
    void lost(qint64 atMs, const QString& reason);
    void append(const RecordedEntry& entry);
    void flush();

    bool isRecording() const { return file_.isOpen(); }
    qint64 entries() const { return entries_; }

Q_SIGNALS:
    void failed(const QString& reason);

private:
    QFile file_;
    QByteArray buffer_;
    QTimer flushTimer_;
    qint64 entries_ = 0;
    qint64 lastMs_ = 0;
};

}  // namespace rm
