// One accepted ПУСК: all 28 recognition rows walked, with the outcome-file reads of the rows
// that match, in a throw-away working tree holding the 29 outcome files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "trainer/checks/checks.h"
#include "trainer/checks/recognition_table.h"

namespace {

using namespace trainer;

struct Tree {
    Tree() {
        QDir root(dir.path());
        root.mkpath("bin");
        root.mkpath("Recycling");
        root.mkpath("ReadWrite");
        for (const std::string& name : OutcomeFileNames()) {
            QFile f(root.filePath(QString("Recycling/%1.txt").arg(QString::fromStdString(name))));
            f.open(QIODevice::WriteOnly);
            f.write("1\r\n");
        }
        QDir::setCurrent(root.filePath("bin"));
    }
    QTemporaryDir dir;
};

void SetUp(ConsoleState& s, uint32_t word, bool autom, bool zapOr, int selector) {
    InitConsoleState(s);
    for (int n = 0; n < 32; ++n) s.SwitchRegister[n].assign(1, ((word >> n) & 1) ? '1' : '0');
    s.NuPressed = s.ZapSspPressed = 1;
    s.AutomOn = autom;
    s.ZapOrPressed = zapOr;
    s.SelectorPosition = selector;
}

// Rows 9 and 13 share their code word: two outcome files read in one press.
void BM_PuskRows9And13(benchmark::State& st) {
    Tree tree;
    Console c;
    for (auto _ : st) {
        SetUp(c.state, 0x0009D460, false, false, 0);
        benchmark::DoNotOptimize(RunRecognizers(c));
    }
}
BENCHMARK(BM_PuskRows9And13);

// A memory test (one outcome file read, passing).
void BM_PuskMemoryTest(benchmark::State& st) {
    Tree tree;
    Console c;
    for (auto _ : st) {
        SetUp(c.state, 0x6D9D0110 | 1u << 7, false, true, 2);
        benchmark::DoNotOptimize(RunRecognizers(c));
    }
}
BENCHMARK(BM_PuskMemoryTest);

// Nothing recognised: the 28 rows' tests alone.
void BM_PuskNoMatch(benchmark::State& st) {
    Tree tree;
    Console c;
    for (auto _ : st) {
        SetUp(c.state, 0xFFFFFFFF, false, false, 0);
        benchmark::DoNotOptimize(RunRecognizers(c));
    }
}
BENCHMARK(BM_PuskNoMatch);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
