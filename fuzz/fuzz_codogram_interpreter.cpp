// The codogram interpreter with three RM sessions on one server: settings and commands,
// well-formed and malformed, interleaved with target maintenance, the sweep, RM number changes
// and clock steps, so that the shared editing state (zone marks, the target being composed,
// picked echoes) is carried from one command to the next. Runs in a scratch working folder
// with stations.txt and a device configuration that enables maintenance.
#include <array>
#include <cstring>
#include <memory>

#include "common/files.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/interpreter_input.h"
#include "kr/model/config.h"
#include "kr/model/model.h"
#include "kr/model/model_hooks.h"
#include "kr/model/zones.h"

namespace {

constexpr int kSessions = 3;

// Reads the input front to back; past its end every byte reads as 0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool done() const { return pos >= size; }
    uint8_t next() { return pos < size ? data[pos++] : 0; }
};
constexpr int64_t kClockStart = 100000;

kr::Codogram ReadCodogram(Input& in, bool raw) {
    kr::Codogram c;
    for (auto& word : c.words) {
        std::array<uint8_t, kr::kWordField> bytes{};
        for (uint8_t& b : bytes) b = in.next();
        if (raw) {
            std::memcpy(word.data(), bytes.data(), bytes.size());
            continue;
        }
        for (int i = 0; i < kr::kWordBits; ++i) word[i] = (bytes[i] & 1) ? '1' : '0';
        word[kr::kWordBits] = (bytes[kr::kWordBits] & 0x80) ? char(bytes[kr::kWordBits]) : '\0';
        word[kr::kWordBits + 1] = '\0';
    }
    return c;
}

// Everything KR sends is a well-formed record; the queue is emptied as a session would.
void DrainOutgoing(kr::ServerState& server) {
    std::lock_guard lock(server.outgoing.mutex);
    for (const kr::Codogram& c : server.outgoing.items) FUZZ_CHECK(kr::IsWellFormed(c));
    server.outgoing.items.clear();
}

void CheckBounds(kr::ServerState& server, const std::array<kr::SessionSettings, kSessions>& s) {
    for (const auto& session : s) FUZZ_CHECK(session.zones.size() <= kr::kMaxZones);
    {
        std::lock_guard lock(server.model->targetsMutex);
        FUZZ_CHECK(server.model->targets.size() <= kr::kMaxTargets);
    }
    std::lock_guard lock(server.model->echoesMutex);
    FUZZ_CHECK(server.model->echoes.size() <= kr::kMaxEchoes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    fuzz::WriteKrConfiguration();
    FUZZ_CHECK(kr::TargetMaintenanceEnabled());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    kr::ServerState server;
    server.model->pinnedSeconds = kClockStart;
    std::array<kr::SessionSettings, kSessions> sessions;
    std::vector<std::unique_ptr<kr::TickContext>> contexts;
    std::array<std::shared_ptr<kr::RmPresence>, 5> presences;
    for (int rm = 1; rm <= 5; ++rm) {
        auto presence = std::make_shared<kr::RmPresence>();
        presence->onActivate = [] { return true; };
        presence->onDeactivate = [rm] { return rm % 2 == 0; };
        server.stations.registerStation(kr::kRmKind, rm, presence);
        presences[rm - 1] = presence;
    }
    for (int i = 0; i < kSessions; ++i) {
        sessions[i].rmNumber = i + 1;
        contexts.push_back(std::make_unique<kr::TickContext>(
            kr::TickContext{server, sessions[i],
                            [](const QByteArray& text) { FUZZ_CHECK(text.startsWith("SYNC ")); }}));
    }

    while (!in.done()) {
        const uint8_t op = in.next();
        kr::TickContext& ctx = *contexts[op / 8 % kSessions];
        switch (op % 8) {
            case fuzz::kOpMaintain:
                kr::MaintainTargets(ctx);
                break;
            case fuzz::kOpSweep: {
                const int high = in.next();
                kr::RunSweep(ctx, (high << 8 | in.next()) % 720);
                break;
            }
            case fuzz::kOpSession:
                ctx.session.rmNumber = in.next() % 8 - 1;
                server.model->pinnedSeconds += in.next();
                break;
            default: {
                kr::Codogram c = ReadCodogram(in, op % 8 == fuzz::kOpRaw);
                if (op % 8 == fuzz::kOpSettings) kr::SetKind(c, kr::kSettings);
                if (op % 8 == fuzz::kOpCommand || op % 8 == 3) kr::SetKind(c, kr::kCommand);
                kr::InterpretCodogram(ctx, c);
            }
        }
        DrainOutgoing(server);
        CheckBounds(server, sessions);
    }
    return 0;
}
