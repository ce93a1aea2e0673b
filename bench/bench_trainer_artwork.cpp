// Cost of the artwork: writing every run-time file (done by the build on every run) and
// drawing every design picture (done when the windows are built at start-up).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "trainer/data/artwork/artwork.h"

static void BM_WriteAllFiles(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        if (!artwork::WriteAll(dir.path() + "/Img", &error)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteAllFiles)->Unit(benchmark::kMillisecond);

static void BM_DrawAllDesignPictures(benchmark::State& state) {
    const QStringList names = artwork::DesignNames();
    for (auto _ : state) {
        for (const QString& name : names) benchmark::DoNotOptimize(artwork::Design(name));
    }
}
BENCHMARK(BM_DrawAllDesignPictures)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
