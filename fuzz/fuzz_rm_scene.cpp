// The RM side's decoder and scene model over any blocks: the scene's lists stay within their
// caps, the sweep stays within 0-360, everything ages out that should, and every payload can
// be described as rm-sim prints it. Input: a block stream (4-byte length, payload). A payload
// that begins with 'C' stands for a codogram from KR whose 96 bits are the next 12 bytes,
// so that every kind is in easy reach; its last byte, if any, is the time step in 10 ms.
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "rm/decoder.h"
#include "rm/scene.h"
#include "wire/block_framer.h"
#include "wire/protocol.h"

namespace {

QByteArray CodogramFromBits(const QByteArray& bits) {
    kr::Codogram c;
    for (int bit = 0; bit < 96; ++bit) {
        const int byte = 1 + bit / 8;
        const bool on = byte < bits.size() && (uint8_t(bits[byte]) >> (7 - bit % 8)) & 1;
        c.set(bit / kr::kWordBits, bit % kr::kWordBits, on);
    }
    return kr::EncodeCodogramPayload(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kr::BlockFramer framer;
    framer.feed(reinterpret_cast<const char*>(data), qsizetype(size));
    rm::Scene scene(1 + int(size % 5));
    rm::BlockPrinter printer;
    qint64 now = 0;
    while (framer.hasPayload()) {
        QByteArray payload = framer.takePayload();
        if (!payload.isEmpty()) now += 10 * uint8_t(payload.back());
        if (payload.startsWith('C')) payload = CodogramFromBits(payload);
        scene.apply(payload, now);
        printer.take(payload);
        rm::DescribePayload(payload, true);
        if (payload.size() % 7 == 0) scene.age(now);
        FUZZ_CHECK(scene.lines().size() <= rm::kMaxSceneLines);
        FUZZ_CHECK(scene.points().size() <= rm::kMaxScenePoints);
        FUZZ_CHECK(size_t(scene.echoes().size()) <= rm::kMaxSceneEchoes);
        FUZZ_CHECK(scene.zones().size() <= rm::kMaxZoneSegments);
        FUZZ_CHECK(scene.answers().size() <= rm::kMaxAnswerMarks);
        for (const auto& [n, t] : scene.targets()) FUZZ_CHECK(t.track.size() <= rm::kMaxTrack);
        if (const auto sweep = scene.sweepAzimuth(now)) FUZZ_CHECK(*sweep >= 0 && *sweep < 360);
    }
    printer.flush();
    // Long after the last block: echoes, answers and the test pattern are gone, the held
    // lines have joined the map.
    scene.age(now + rm::kEchoGoneMs + 1000);
    FUZZ_CHECK(scene.echoes().isEmpty());
    FUZZ_CHECK(scene.answers().empty());
    FUZZ_CHECK(scene.testPattern().empty());
    return 0;
}
