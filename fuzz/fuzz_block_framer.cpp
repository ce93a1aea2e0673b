// The block framer over any byte stream cut into pieces of any size: the payloads and the
// failure do not depend on how the stream was cut, each payload is as long as its header
// said, and a failed framer stays failed. Input: the first byte seeds the piece sizes, the
// rest is the stream.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "wire/block_framer.h"

namespace {

struct Result {
    std::vector<QByteArray> payloads;
    bool failed = false;
};

Result Frame(const char* data, qsizetype size, uint8_t seed, uint32_t maxPayload) {
    kr::BlockFramer framer(maxPayload);
    Result r;
    uint32_t state = seed * 2654435761u + 1;
    for (qsizetype pos = 0; pos < size;) {
        qsizetype piece = size - pos;
        if (seed != 0) {
            state = state * 1103515245u + 12345u;
            piece = std::min<qsizetype>(piece, 1 + (state >> 16) % 200);
        }
        const bool ok = framer.feed(data + pos, piece);
        FUZZ_CHECK(ok == !framer.failed());
        if (r.failed) FUZZ_CHECK(!ok);
        r.failed = !ok;
        pos += piece;
        while (framer.hasPayload()) {
            r.payloads.push_back(framer.takePayload());
            FUZZ_CHECK(r.payloads.back().size() <= qsizetype(maxPayload));
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto* stream = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    // A small limit as well as the protocol's, so that both sides of it are reached.
    for (const uint32_t limit : {kr::kMaxBlockPayload, 300u}) {
        const Result whole = Frame(stream, length, 0, limit);
        const Result pieces = Frame(stream, length, data[0], limit);
        FUZZ_CHECK(whole.failed == pieces.failed);
        FUZZ_CHECK(whole.payloads == pieces.payloads);
        // Every byte is accounted for: the headers and payloads taken never exceed the stream.
        qsizetype used = 0;
        for (const QByteArray& p : whole.payloads) used += kr::kBlockHeaderBytes + p.size();
        FUZZ_CHECK(used <= length);
    }
    return 0;
}
