/*
 * Writes and reads the rm-scope recording format. The two encoders turn a header and each entry
 * into little-endian bytes. RecordingWriter keeps encoded entries in memory and writes them to the
 * file on a one-second timer or once 64 KiB have gathered, and it holds entry times from going
 * back so that its output passes the reader's checks. RecordingReader walks a device entry by
 * entry, checking each entry's header before reading its payload. It keeps its entry count, byte
 * offset and last time so that seek can return to a boundary it reported earlier and go on reading
 * from there.
 */
#include "rm/recording.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>
#include <cstring>

#include "wire/protocol.h"

namespace rm {
namespace {

// Buffer size at which append writes out at once instead of waiting for the timer.
constexpr int kFlushBytes = 64 * 1024;
// Largest value the u32 time field holds, about 49.7 days in ms; a later time is stored as this.
constexpr qint64 kMaxEntryTimeMs = 0xFFFFFFFFLL;

// Appends the sizeof(T) bytes of value in little-endian order, whatever the host's byte order.
template <typename T>
void Put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Reads a little-endian T from bytes that need not be aligned.
template <typename T>
T Get(const char* bytes) {
    return qFromLittleEndian<T>(bytes);
}

}  // namespace

QByteArray EncodeRecordingHeader(const RecordingHeader& header) {
    // 8 magic bytes, then 2 + 2 + 8 for version, RM and start, make the 20 bytes of
    // kRecordingHeaderBytes; version and RM are cut to 16 bits.
    QByteArray out(kRecordingMagic, 8);
    Put<quint16>(out, quint16(header.version));
    Put<quint16>(out, quint16(header.rm));
    Put<qint64>(out, header.startedMsSinceEpoch);
    return out;
}

QByteArray EncodeRecordedEntry(const RecordedEntry& entry) {
    QByteArray out;
    out.reserve(kRecordedEntryHeaderBytes + entry.payload.size());
    // A 4-byte time, 1-byte kind and 4-byte length make the 9-byte entry header; a negative time
    // is stored as 0.
    Put<quint32>(out, quint32(std::clamp<qint64>(entry.atMs, 0, kMaxEntryTimeMs)));
    Put<quint8>(out, entry.kind);
    Put<quint32>(out, quint32(entry.payload.size()));
    out.append(entry.payload);
    return out;
}

RecordingReader::RecordingReader(QIODevice& in) : in_(in) {
    // Reads at most the 20 header bytes; a short read is then told apart as not a recording (under
    // 8 bytes or other magic) or as a cut-short header (8 to 19 bytes).
    const QByteArray bytes = in_.read(kRecordingHeaderBytes);
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), kRecordingMagic, 8) != 0) {
        error_ = QStringLiteral("not an rm-scope recording (it does not begin with %1)")
                     .arg(QLatin1String(kRecordingMagic));
        return;
    }
    if (bytes.size() < kRecordingHeaderBytes) {
        error_ = QStringLiteral("the recording's header is cut short");
        return;
    }
    header_.version = Get<quint16>(bytes.constData() + 8);
    header_.rm = Get<quint16>(bytes.constData() + 10);
    header_.startedMsSinceEpoch = Get<qint64>(bytes.constData() + 12);
    // The fields are filled before the version check, so header() shows another version's values
    // while isValid() is false.
    if (header_.version != kRecordingVersion) {
        error_ = QStringLiteral("recording format version %1; this rm-scope reads version %2")
                     .arg(header_.version)
                     .arg(kRecordingVersion);
    }
}

bool RecordingReader::damaged(const QString& what) {
    // Entries count from 1, and the offset is the start of the failing entry, because offset_ and
    // entries_ advance only after a whole entry is read.
    damage_ = QStringLiteral("damaged at entry %1 (byte %2): %3")
                  .arg(entries_ + 1)
                  .arg(offset_)
                  .arg(what);
    return false;
}

std::optional<RecordedEntry> RecordingReader::next() {
    // Once damage is set, every call returns nothing until seek clears it, so reading never
    // continues past a bad entry.
    if (!isValid() || !damage_.isEmpty()) return std::nullopt;
    char head[kRecordedEntryHeaderBytes];
    const qint64 got = in_.read(head, kRecordedEntryHeaderBytes);
    // Zero bytes at an entry boundary is the normal end; a read error (-1) or a partial header
    // counts as damage below.
    if (got == 0) return std::nullopt;  // the clean end
    if (got < kRecordedEntryHeaderBytes) {
        damaged(QStringLiteral("cut short in an entry's header"));
        return std::nullopt;
    }
    RecordedEntry entry;
    entry.atMs = Get<quint32>(head);
    const quint8 kind = Get<quint8>(head + 4);
    const quint32 length = Get<quint32>(head + 5);
    if (kind < RecordedEntry::kBlock || kind > RecordedEntry::kLost) {
        damaged(QStringLiteral("unknown entry kind %1").arg(kind));
        return std::nullopt;
    }
    // The length is checked before the payload is resized, so corrupt bytes cannot demand a huge
    // allocation.
    if (length > kr::kMaxBlockPayload) {
        damaged(QStringLiteral("an entry of %1 bytes (at most %2)").arg(length).arg(kr::kMaxBlockPayload));
        return std::nullopt;
    }
    // lastMs_ is the previous entry's time or the one given to seek; equal times pass.
    if (entry.atMs < lastMs_) {
        damaged(QStringLiteral("its time %1 ms comes before the one before it (%2 ms)")
                    .arg(entry.atMs)
                    .arg(lastMs_));
        return std::nullopt;
    }
    entry.kind = RecordedEntry::Kind(kind);
    entry.payload.resize(length);
    if (in_.read(entry.payload.data(), length) != qint64(length)) {
        damaged(QStringLiteral("cut short in an entry of %1 bytes").arg(length));
        return std::nullopt;
    }
    // The counters move only after the payload is read whole, keeping offset() on an entry
    // boundary.
    lastMs_ = entry.atMs;
    offset_ += kRecordedEntryHeaderBytes + length;
    ++entries_;
    return entry;
}

bool RecordingReader::seek(qint64 offset, qint64 entries, qint64 lastMs) {
    // Fails on an invalid header or a device that cannot seek, leaving the counters as they were.
    if (!isValid() || !in_.seek(offset)) return false;
    offset_ = offset;
    entries_ = entries;
    lastMs_ = lastMs;
    // Clearing the damage lets next() read again from the restored boundary.
    damage_.clear();
    return true;
}

RecordingWriter::RecordingWriter(QObject* parent) : QObject(parent) {
    flushTimer_.setInterval(kRecordingFlushMs);
    connect(&flushTimer_, &QTimer::timeout, this, &RecordingWriter::flush);
}

RecordingWriter::~RecordingWriter() {
    flush();
}

bool RecordingWriter::open(const QString& path, int rm, QString* error) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QStringLiteral("cannot record to %1: %2").arg(path, file_.errorString());
        return false;
    }
    // The header goes out at once, so a recording with no entries is still a readable file.
    buffer_ = EncodeRecordingHeader({kRecordingVersion, rm, QDateTime::currentMSecsSinceEpoch()});
    flush();
    flushTimer_.start();
    // flush() may have failed, closed the file and emitted failed(); then this returns false
    // without setting error.
    return isRecording();
}

void RecordingWriter::block(qint64 atMs, const QByteArray& payload) {
    append({atMs, RecordedEntry::kBlock, payload});
}

void RecordingWriter::registered(qint64 atMs) {
    append({atMs, RecordedEntry::kRegistered, {}});
}

void RecordingWriter::lost(qint64 atMs, const QString& reason) {
    // The reason is cut to the largest payload the reader accepts.
    append({atMs, RecordedEntry::kLost, reason.toUtf8().left(int(kr::kMaxBlockPayload))});
}

void RecordingWriter::append(const RecordedEntry& entry) {
    if (!isRecording()) return;
    RecordedEntry e = entry;
    e.atMs = std::max(e.atMs, lastMs_);  // the reader takes a time going back for damage
    // Example: after an entry at 500 ms, one given at 480 ms is stored at 500 ms.
    lastMs_ = e.atMs;
    buffer_.append(EncodeRecordedEntry(e));
    ++entries_;
    if (buffer_.size() >= kFlushBytes) flush();
}

void RecordingWriter::flush() {
    if (!isRecording() || buffer_.isEmpty()) return;
    // A short write or failed flush closes the file, so isRecording() turns false, later appends
    // and flushes are ignored and failed() is emitted once; the unwritten buffer is dropped.
    if (file_.write(buffer_) != buffer_.size() || !file_.flush()) {
        const QString reason =
            QStringLiteral("recording stopped: cannot write %1: %2").arg(file_.fileName(), file_.errorString());
        file_.close();
        flushTimer_.stop();
        buffer_.clear();
        Q_EMIT failed(reason);
        return;
    }
    buffer_.clear();
}

}  // namespace rm
