// One or two RM sessions without sockets: fuzzed bytes arrive in pieces, interleaved with
// ticks and reconnections. Everything the server writes must frame into blocks again, and
// every codogram block it sends must hold a well-formed record. Runs in a scratch working
// folder with stations.txt and a device configuration that enables target maintenance.
// Input: steps of one control byte c and its bytes:
//   c % 4 = 0   the next c / 8 + 1 bytes arrive (1..32)
//           1   the next (c / 8 + 1) * 8 bytes arrive (8..256)
//           2   a tick
//           3   the connection ends and a new one starts (hello sent)
//   c & 4       the second session instead of the first.
#include <array>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "kr/net/rm_session.h"
#include "wire/block_framer.h"

namespace {

// What the server wrote on one connection, read back as a client would.
struct Peer {
    kr::BlockFramer framer;
    bool helloSeen = false;

    bool take(const QByteArray& bytes) {
        FUZZ_CHECK(framer.feed(bytes));
        while (framer.hasPayload()) {
            const QByteArray payload = framer.takePayload();
            if (!helloSeen) {
                FUZZ_CHECK(payload == QByteArray(kr::kKrHello, sizeof kr::kKrHello));
                helloSeen = true;
            } else if (kr::PayloadText(payload) == kr::kKrDirection) {
                const auto record = kr::DecodeCodogramPayload(payload, kr::kKrDirection);
                FUZZ_CHECK(record && kr::IsWellFormed(*record));
            }
        }
        return true;
    }
};

struct Connection {
    std::unique_ptr<Peer> peer;
    std::unique_ptr<kr::RmSession> session;

    void open(kr::ServerState& server) {
        session.reset();  // the old connection ends first, as its thread would
        peer = std::make_unique<Peer>();
        kr::SessionLimits limits;
        limits.tickIntervalMs = 0;  // every tick runs: the fuzzer decides when they come
        limits.maxPendingIncoming = 64;
        kr::RmSession::Io io{[p = peer.get()](const QByteArray& bytes) { return p->take(bytes); },
                             nullptr, QStringLiteral("fuzz")};
        session = std::make_unique<kr::RmSession>(server, io, limits);
        session->start();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    fuzz::WriteKrConfiguration();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kr::ServerState server;
    std::array<Connection, 2> connections;
    for (Connection& c : connections) c.open(server);
    size_t pos = 0;
    while (pos < size) {
        const uint8_t c = data[pos++];
        Connection& conn = connections[(c >> 2) & 1];
        size_t count = 0;
        switch (c & 3) {
            case 0:
                count = c / 8 + 1;
                break;
            case 1:
                count = (c / 8 + 1) * 8;
                break;
            case 2:
                conn.session->tick();
                break;
            case 3:
                conn.open(server);
                break;
        }
        count = std::min(count, size - pos);
        if (count > 0)
            conn.session->receive(reinterpret_cast<const char*>(data + pos), qsizetype(count));
        pos += count;
        if (conn.session->wantsClose()) conn.open(server);
    }
    for (Connection& c : connections) c.session.reset();
    // Every session withdrew its records and its place when it ended.
    FUZZ_CHECK(server.incoming.items.empty());
    for (int rm = 1; rm <= 5; ++rm) FUZZ_CHECK(!server.stations.find(kr::kRmKind, rm));
    return 0;
}
