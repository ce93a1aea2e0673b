// rm-scope's replay at 16x: a recording of 10 s of an RM in mode 0 with a map of 1,000 lines
// (each tick: the map, 15 targets, 30 echo sendings, the five texts and the marker; SYNC
// once a second) played in the replay's steps of 40 ms of wall time, 640 ms of the recording
// each; and the same recording read from the start to one position (what a seek costs).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "rm/recording.h"
#include "rm/replay.h"
#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace {

constexpr qint64 kRecordingMs = 10000;
constexpr int kSpeed = 16;

QByteArray Payload(const kr::Codogram& c) {
    return kr::EncodeCodogramPayload(c);
}

std::vector<QByteArray> Tick(qint64 atMs) {
    std::vector<QByteArray> tick;
    for (int i = 0; i < 1000; ++i) {
        tick.push_back(
            Payload(kr::MakeLineCodogram(i * 0.36, 200 + (i * 37) % 1400, i * 7 % 360, 20 + i % 60,
                                         1, i % 8, i % 3 == 0, kr::kPolarForm)));
    }
    for (int n = 1; n <= 15; ++n) {
        kr::TargetFields t;
        t.number = n;
        t.azimuth = n * 20;
        t.distance = 500 + atMs / 1000.0;
        t.speedClass = 1.6;
        tick.push_back(Payload(kr::MakeTargetCodogram(t, 1, false)));
    }
    for (int i = 0; i < 30; ++i) {
        tick.push_back(Payload(
            kr::MakePointCodogram(i * 12, 700, {0x62}, 1, 0, false, false, kr::kPolarForm)));
    }
    for (const kr::Codogram& c :
         kr::MakeTickTexts(1, atMs / 1000, {true, false, false, false, false})) {
        tick.push_back(Payload(c));
    }
    tick.push_back(Payload(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)));
    if (atMs % 1000 == 0) tick.push_back(QByteArray("SYNC 10 100 190 280", 20));
    return tick;
}

QString Record(const QTemporaryDir& dir) {
    const QString path = dir.filePath("bench.krrec");
    rm::RecordingWriter writer;
    writer.open(path, 1, nullptr);
    writer.registered(0);
    for (qint64 t = 100; t <= kRecordingMs; t += 100) {
        for (const QByteArray& payload : Tick(t)) writer.block(t, payload);
    }
    return path;
}

// A recording made by Record() and a replay of it into a scene of its own.
struct Recorded {
    QTemporaryDir dir;
    rm::Scene scene;
    rm::Replay replay{scene};
    Recorded() { replay.open(Record(dir), nullptr); }
};

void BM_Replay16x(benchmark::State& state) {
    Recorded recorded;
    rm::Replay& replay = recorded.replay;
    qint64 at = 0;
    for (auto _ : state) {
        at += kSpeed * rm::kReplayStepMs;
        if (at > replay.durationMs()) {
            state.PauseTiming();
            at = kSpeed * rm::kReplayStepMs;
            replay.advanceTo(0);
            state.ResumeTiming();
        }
        replay.advanceTo(at);
    }
    state.counters["ticks_per_step"] = double(kSpeed * rm::kReplayStepMs / 100);
}
BENCHMARK(BM_Replay16x)->Unit(benchmark::kMicrosecond);

// Back from the end to 9.5 s: the latest checkpoint (at 0 s in a recording this short is
// the start) and everything after it once more.
void BM_ReplaySeekBack(benchmark::State& state) {
    Recorded recorded;
    rm::Replay& replay = recorded.replay;
    for (auto _ : state) {
        replay.advanceTo(kRecordingMs);
        replay.advanceTo(kRecordingMs - 500);
    }
}
BENCHMARK(BM_ReplaySeekBack)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
