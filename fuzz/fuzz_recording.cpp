// rm-scope's recording reader over any bytes: it never reads an entry beyond the limits
// (kind 1-3, at most 4096 bytes, times never going back), the entries it reads encode back
// to exactly the bytes it consumed, it stops with a damage report or at the clean end of the
// input only, and a seek back to the first entry reads the same entries again.
#include <QBuffer>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "rm/recording.h"
#include "wire/protocol.h"

namespace {

std::vector<rm::RecordedEntry> ReadAll(rm::RecordingReader& reader) {
    std::vector<rm::RecordedEntry> entries;
    while (auto e = reader.next()) entries.push_back(*e);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    rm::RecordingReader reader(buffer);
    if (!reader.isValid()) {
        FUZZ_CHECK(!reader.error().isEmpty());
        FUZZ_CHECK(!reader.next());
        return 0;
    }
    const std::vector<rm::RecordedEntry> entries = ReadAll(reader);
    QByteArray encoded = rm::EncodeRecordingHeader(reader.header());
    qint64 last = 0;
    for (const rm::RecordedEntry& e : entries) {
        FUZZ_CHECK(e.kind >= rm::RecordedEntry::kBlock && e.kind <= rm::RecordedEntry::kLost);
        FUZZ_CHECK(e.payload.size() <= qsizetype(kr::kMaxBlockPayload));
        FUZZ_CHECK(e.atMs >= last);
        last = e.atMs;
        encoded += rm::EncodeRecordedEntry(e);
    }
    FUZZ_CHECK(qsizetype(reader.offset()) == encoded.size());
    FUZZ_CHECK(bytes.startsWith(encoded));
    FUZZ_CHECK(reader.damage().isEmpty() == (encoded.size() == bytes.size()));
    FUZZ_CHECK(reader.entries() == qint64(entries.size()));
    FUZZ_CHECK(reader.seek(rm::kRecordingHeaderBytes, 0, 0));
    FUZZ_CHECK(ReadAll(reader) == entries);
    return 0;
}
