// Cost of the model on one session's tick: interpreting a settings and a command codogram,
// and one full tick of maintenance, beam and echo generation at a busy load (15 targets,
// 100 echoes, 10 zones).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/files.h"
#include "kr/model/config.h"
#include "kr/model/model.h"
#include "kr/model/model_hooks.h"
#include "kr/model/zones.h"
#include "rm/command_builder.h"

namespace kr {
namespace {

// A working directory with stations.txt and a configuration that enables maintenance.
struct WorkDir {
    QTemporaryDir dir;
    WorkDir() {
        QDir::setCurrent(dir.path());
        common::WriteTextLines("stations.txt", {"0 10 20 30"});
        common::WriteTextLines("ini_path.cfg", {"cfg"});
        QDir().mkpath("cfg");
        common::WriteTextLines("cfg/zon-k.txt", {"[ОБЩ.]", "А=1", "[УПР.]", "ТР.ВНУТР=1"});
    }
};

struct Fixture {
    WorkDir work;
    ServerState server;
    SessionSettings session;
    TickContext ctx{server, session, [](const QByteArray&) {}};
    Fixture() {
        session.rmNumber = 1;
        session.targetGroup = 1;
        session.optionC = 0;
    }
    void drain() {
        std::lock_guard lock(server.outgoing.mutex);
        server.outgoing.items.clear();
    }
};

void BM_InterpretSettings(benchmark::State& state) {
    Fixture f;
    const Codogram c = *SettingsFromArgs({"mode=0", "c=3", "group=1"});
    for (auto _ : state) {
        InterpretCodogram(f.ctx, c);
        f.drain();
    }
}
BENCHMARK(BM_InterpretSettings);

void BM_InterpretCommand(benchmark::State& state) {
    Fixture f;
    const Codogram c = *CommandFromArgs("echo-touch", {"az=10", "d=100"});
    for (auto _ : state) {
        InterpretCodogram(f.ctx, c);
        f.drain();
    }
}
BENCHMARK(BM_InterpretCommand);

void BM_InterpretZoneCommand(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 10; ++i) f.session.zones.push_back(MakeZone(i * 36, 100, i * 36 + 20, 400));
    const Codogram c = *CommandFromArgs("zone-start", {"az=10", "d=100"});
    const Codogram end = *CommandFromArgs("zone-end", {"az=30", "d=300"});
    const Codogram del = *CommandFromArgs("zone-delete", {"az=20", "d=200"});
    for (auto _ : state) {  // add a zone, display 11 zones, delete it, display 10
        InterpretCodogram(f.ctx, c);
        InterpretCodogram(f.ctx, end);
        InterpretCodogram(f.ctx, del);
        f.drain();
    }
}
BENCHMARK(BM_InterpretZoneCommand);

void BM_FullTick(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 10; ++i)
        f.session.zones.push_back(MakeZone(i * 36, 100, i * 36 + 30, 1500));
    for (int n = 1; n <= 15; ++n) {
        Target t;
        t.number = n;
        t.owner = 1;
        t.azimuth = n * 24;
        t.distance = 100 + n * 90;
        t.speed = 1500;
        t.course = n * 20;
        CreateTarget(f.server, t);
    }
    {
        std::lock_guard lock(f.server.model->echoesMutex);
        for (int i = 0; i < 100; ++i) {
            // Owned echoes never age out here: their counters are reset below each tick, and
            // echoes the beam adds are trimmed, so the load stays at 100.
            f.server.model->echoes.push_back(MakeEcho(1000 + i, i * 3.6, 100 + i * 12, i % 5 + 1));
        }
    }
    int64_t seconds = 0;
    int angle = 0;
    for (auto _ : state) {
        f.server.model->pinnedSeconds = ++seconds;  // every target moves and reports
        MaintainTargets(f.ctx);
        RunSweep(f.ctx, angle);
        angle = (angle + 4) % 360;
        state.PauseTiming();
        f.drain();
        {
            std::lock_guard lock(f.server.model->echoesMutex);
            auto& echoes = f.server.model->echoes;
            if (echoes.size() > 100) echoes.resize(100);
            for (Echo& e : echoes) e.changedAt = e.passes;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullTick)->Unit(benchmark::kMicrosecond);

// The same tick without the configuration file read, to show what that read costs.
void BM_FullTickWithoutConfigRead(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 10; ++i)
        f.session.zones.push_back(MakeZone(i * 36, 100, i * 36 + 30, 1500));
    for (int n = 1; n <= 15; ++n) {
        Target t;
        t.number = n;
        t.owner = 1;
        t.azimuth = n * 24;
        t.distance = 100 + n * 90;
        t.speed = 1500;
        CreateTarget(f.server, t);
    }
    for (int i = 0; i < 100; ++i) {
        f.server.model->echoes.push_back(MakeEcho(1000 + i, i * 3.6, 100 + i * 12, 0));
    }
    int64_t seconds = 0;
    int angle = 0;
    for (auto _ : state) {
        f.server.model->pinnedSeconds = ++seconds;
        MaintainTargetsNow(f.ctx);
        RunSweep(f.ctx, angle);
        angle = (angle + 4) % 360;
        state.PauseTiming();
        f.drain();
        auto& echoes = f.server.model->echoes;
        if (echoes.size() > 100) echoes.resize(100);
        for (Echo& e : echoes) e.changedAt = e.passes;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullTickWithoutConfigRead)->Unit(benchmark::kMicrosecond);

void BM_ReadConfigValue(benchmark::State& state) {
    WorkDir work;
    for (auto _ : state) benchmark::DoNotOptimize(TargetMaintenanceEnabled());
}
BENCHMARK(BM_ReadConfigValue)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kr

BENCHMARK_MAIN();
