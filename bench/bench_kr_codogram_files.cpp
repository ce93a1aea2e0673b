// Reading codogram files: the largest map KR accepts (10000 records of commented, grouped
// lines) parsed from its lines, and a whole file read from disk, decoded and parsed.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/cp1251.h"
#include "kr/server/codogram_files.h"

namespace {

QByteArray BigMapFile() {
    QByteArray bytes;
    for (int r = 0; r < kr::kMaxFileRecords; ++r) {
        bytes += "// record\r\n";
        for (int w = 0; w < 4; ++w) bytes += "0000 0100 0011 0000 0000 0001  // word note\r\n";
    }
    return bytes;
}

void BM_ParseMapLines(benchmark::State& state) {
    const QStringList lines = common::SplitLines(common::DecodeCp1251(BigMapFile()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(kr::ParseMapLines(lines, QStringLiteral("map.dat")));
    }
    state.SetItemsProcessed(state.iterations() * kr::kMaxFileRecords);
}
BENCHMARK(BM_ParseMapLines)->Unit(benchmark::kMillisecond);

void BM_LoadMapFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(BigMapFile());
    file.close();
    for (auto _ : state) benchmark::DoNotOptimize(kr::LoadMapFile(path));
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_LoadMapFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
