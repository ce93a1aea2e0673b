// Cost of one lamp-timer tick on real picture controls loading the staged lamp pictures:
// idle (P on with the reset pattern, and P off), a run in which every lamp changes on every
// tick, a free run with random patterns, and a run with the print window open. Each case
// reports the median, 99th percentile and worst single tick (median_us, p99_us, max_us);
// the "+paint" cases also let Qt paint what the tick changed before the clock stops.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "tests/trainer/tree_copy.h"
#include "common/files.h"
#include "tests/trainer/lamps/lamp_panel.h"
#include "trainer/console/lamp_engine.h"
#include "trainer/console/random.h"
#include "trainer/windows/print_form.h"

namespace {

using namespace trainer;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void ReportDistribution(benchmark::State& state, const char* prefix, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    const std::string p(prefix);
    state.counters[p + "median_us"] = us[us.size() / 2];
    state.counters[p + "p99_us"] = us[us.size() * 99 / 100];
    state.counters[p + "max_us"] = us.back();
}

// Runs `tick` once per benchmark iteration, timing each one by the wall clock and by the
// thread's CPU clock (the machine is shared, so the wall clock also counts time spent
// waiting for a core), and reports both distributions.
template <typename Tick>
void TimeTicks(benchmark::State& state, Tick tick) {
    std::vector<double> wall;
    std::vector<double> cpu;
    wall.reserve(1 << 16);
    cpu.reserve(1 << 16);
    for (auto _ : state) {
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        tick();
        const auto stop = std::chrono::steady_clock::now();
        cpu.push_back((ThreadCpuSeconds() - cpuStart) * 1e6);
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        wall.push_back(seconds * 1e6);
    }
    ReportDistribution(state, "", wall);
    ReportDistribution(state, "cpu_", cpu);
}

struct Bench {
    Bench() {
        panel.resetPictures();
        c.view = &panel;
        c.print = &print;
        Random::instance().seed(1);
    }
    void powerOn() {
        c.state.PShelfOn = 1;
        c.state.PanelLit = 1;
        c.state.SelectorPosition = 1;
        LoadResetPattern(c.state);
    }
    // A run whose every lamp changes level on every tick: code "2" everywhere lights the lamps
    // on even ticks only, and the run tick cycles through 2..7, where no new patterns are drawn.
    void everyLampChanging() {
        powerOn();
        c.state.RunLength = 1 << 30;
        c.state.RunTick = 2;
        for (auto* pattern :
             {&c.state.OrRunPattern, &c.state.VrRunPattern, &c.state.RrRunPattern}) {
            pattern->fill("2");
        }
    }
    void tickChanging() {
        if (c.state.RunTick > 7) c.state.RunTick = 2;
        LampsTick(c);
    }

    Console c;
    test::LampPanel panel;
    TPrint_form print;
};

// The same lamp field with pictures kept in memory once loaded (no file look-up per load):
// what the tick costs when the picture loading no longer touches the file system.
class MemoLampPanel : public test::LampPanel {
public:
    void loadPicture(std::string_view control, const QString& path) override {
        auto it = memo_.find(path);
        if (it == memo_.end()) it = memo_.insert(path, LoadBitmap(path));
        ++loads;
        lamp(std::stoi(std::string(control.substr(4))))->setPixmap(*it);
    }

private:
    QHash<QString, QPixmap> memo_;
};

void Paint() {
    QCoreApplication::processEvents();
}

void BM_TickIdlePowerOn(benchmark::State& state) {
    Bench b;
    b.powerOn();
    TimeTicks(state, [&] { LampsTick(b.c); });
}

void BM_TickIdlePowerOff(benchmark::State& state) {
    Bench b;
    TimeTicks(state, [&] { LampsTick(b.c); });
}

void BM_TickRunEveryLampChanging(benchmark::State& state) {
    Bench b;
    b.everyLampChanging();
    const long before = b.panel.loads;
    TimeTicks(state, [&] { b.tickChanging(); });
    state.counters["loads_per_tick"] =
        double(b.panel.loads - before) / double(std::max<int64_t>(1, state.iterations()));
}

void BM_TickRunEveryLampChangingPaint(benchmark::State& state) {
    Bench b;
    b.panel.show();
    b.everyLampChanging();
    TimeTicks(state, [&] {
        b.tickChanging();
        Paint();
    });
}

void BM_TickRunEveryLampChangingMemo(benchmark::State& state) {
    Bench b;
    MemoLampPanel panel;
    b.c.view = &panel;
    b.everyLampChanging();
    TimeTicks(state, [&] { b.tickChanging(); });
}

void BM_TickFreeRun(benchmark::State& state) {
    Bench b;
    b.powerOn();
    b.c.state.RunLength = 1 << 30;
    b.c.state.RunTick = 0;
    TimeTicks(state, [&] { LampsTick(b.c); });
}

void BM_TickRunPrintOpen(benchmark::State& state) {
    Bench b;
    b.print.StartPrint(true);
    b.everyLampChanging();
    TimeTicks(state, [&] { b.tickChanging(); });
}

void BM_TickRunPrintOpenPaint(benchmark::State& state) {
    Bench b;
    b.panel.show();
    b.print.StartPrint(true);
    b.everyLampChanging();
    int ticks = 0;
    TimeTicks(state, [&] {
        // A print run is 190 ticks: start the paper again below the slot after each one.
        if (++ticks % 190 == 0) b.print.raisePaper(-6 * 190);
        b.tickChanging();
        Paint();
    });
}

// Where a picture load's time goes: resolving the path, the cache lookup (which stats the
// file), and handing the pixmap to the control.
void BM_ResolvePath(benchmark::State& state) {
    const QString path = kPhotoDir + "lamp_A_sharp_light.bmp";
    for (auto _ : state) benchmark::DoNotOptimize(common::ResolvePath(path));
}

void BM_LoadBitmap(benchmark::State& state) {
    const QString path = kPhotoDir + "lamp_A_sharp_light.bmp";
    for (auto _ : state) benchmark::DoNotOptimize(LoadBitmap(path));
}

void BM_SetPixmap(benchmark::State& state) {
    test::LampPanel panel;
    const QPixmap pictures[] = {LoadBitmap(kPhotoDir + "lamp_A.bmp"),
                                LoadBitmap(kPhotoDir + "lamp_A_sharp_light.bmp")};
    int i = 0;
    for (auto _ : state) panel.lamp(0)->setPixmap(pictures[++i % 2]);
}

}  // namespace

BENCHMARK(BM_ResolvePath);
BENCHMARK(BM_LoadBitmap);
BENCHMARK(BM_SetPixmap);
BENCHMARK(BM_TickIdlePowerOn)->UseManualTime();
BENCHMARK(BM_TickIdlePowerOff)->UseManualTime();
BENCHMARK(BM_TickRunEveryLampChanging)->UseManualTime();
BENCHMARK(BM_TickRunEveryLampChangingPaint)->UseManualTime();
BENCHMARK(BM_TickRunEveryLampChangingMemo)->UseManualTime();
BENCHMARK(BM_TickFreeRun)->UseManualTime();
BENCHMARK(BM_TickRunPrintOpen)->UseManualTime();
BENCHMARK(BM_TickRunPrintOpenPaint)->UseManualTime();

// The ticks run in a temporary copy of the staged tree (KR1_STAGE_DIR, else the build's
// stage folder beside this executable), so "../Img/Photo/" and "..\Print\64.txt" resolve.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString stage = qEnvironmentVariable("KR1_STAGE_DIR");
    if (stage.isEmpty()) stage = QCoreApplication::applicationDirPath() + "/../stage";
    QTemporaryDir tree;
    if (!tree.isValid() || !test::copyTree(stage + "/trainer", tree.path())) {
        fprintf(stderr, "staged trainer tree not found under %s\n", qPrintable(stage));
        return 1;
    }
    QDir(tree.path()).mkpath("bin");
    QDir::setCurrent(tree.path() + "/bin");
    QStringList page;
    for (int i = 0; i < 74; ++i)
        page << QStringLiteral("    АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЫЭЮЯ 0123456789 КР-1 ");
    common::WriteTextLines("..\\Print\\64.txt", page);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
