// rm-scope: painting the full scope with a loaded scene (1,000 map lines, 1,000 echoes and
// every target number there is, each with its track and data block) at the size the scope
// has full-screen on 1280x1024, whole (map layer cached), after a map change (layer redrawn)
// and as one sweep frame repaints it; decoding and applying one tick's blocks; and the CPU
// share of a connected, full-screen rm-scope process against a kr --headless process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include "rm/scope/scope_view.h"
#include "tools/kr_load/server_process.h"
#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace {

using rm::Scene;

QByteArray Block(const kr::Codogram& c) {
    return kr::EncodeCodogramPayload(c);
}

std::vector<QByteArray> MapBlocks(int lines) {
    std::vector<QByteArray> blocks;
    for (int i = 0; i < lines; ++i) {
        blocks.push_back(Block(kr::MakeLineCodogram(i * 0.36, 200 + (i * 37) % 1400, i * 7 % 360,
                                                    20 + i % 60, 1, i % 8, i % 3 == 0,
                                                    kr::kPolarForm)));
    }
    return blocks;
}

QByteArray TargetBlock(int number, double azimuth, double distance) {
    kr::TargetFields t;
    t.number = number;
    t.azimuth = azimuth;
    t.distance = distance;
    t.marked = number % 2;
    t.speedClass = 1.6 * (1 + number % 3);
    t.kindCode = 1 + number % 7;
    return Block(kr::MakeTargetCodogram(t, 1, true));
}

// The loaded scene: map, echoes, all 16 target numbers (a number field holds 4 bits) with
// full tracks, a zone outline and a SYNC line.
void Load(Scene& scene, int targets) {
    for (const QByteArray& b : MapBlocks(1000)) scene.apply(b, 0);
    scene.apply(Block(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)), 0);
    for (int i = 0; i < 1000; ++i) {
        scene.apply(Block(kr::MakePointCodogram(i * 0.36, 100 + (i * 53) % 1500,
                                                {0x62, uint8_t(i % 2 ? 0x0B : 0)}, 1, 0, false,
                                                false, kr::kPolarForm)),
                    i * 10);
    }
    for (int step = 0; step <= int(rm::kMaxTrack); ++step) {
        for (int n = 0; n < targets; ++n) scene.apply(TargetBlock(n, n * 22.5, 300 + n * 70 + step * 4), 0);
    }
    for (const kr::Codogram& c : {kr::MakeMarkerCodogram(kr::kZoneDisplay, 1)}) scene.apply(Block(c), 0);
    scene.apply(QByteArray("SYNC 100 0 0 0", 15), 0);
}

// The scope as it stands full-screen on a 1280x1024 screen (tool bar, side panels and
// status bar take their share), with data blocks on.
constexpr QSize kScopeSize(850, 950);

void PaintScope(benchmark::State& state, bool mapChanged) {
    Scene scene;
    Load(scene, int(state.range(0)));
    rm::ScopeView view(scene, [] { return qint64(5000); });
    view.resize(kScopeSize);
    view.setDataBlocks(true);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (mapChanged) view.sceneChanged(Scene::kMapChanged);
        QPainter painter(&image);
        view.paintScope(painter, image.rect());
    }
    state.counters["targets"] = double(scene.targets().size());
    state.counters["lines"] = double(scene.lines().size());
    state.counters["echoes"] = double(scene.echoes().size());
}

void BM_PaintScopeFrame(benchmark::State& state) {
    PaintScope(state, false);
}
void BM_PaintScopeMapChanged(benchmark::State& state) {
    PaintScope(state, true);
}
BENCHMARK(BM_PaintScopeFrame)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScopeMapChanged)->Arg(16)->Unit(benchmark::kMillisecond);

// What one sweep frame paints: the part of the scope the sweep and its trail cover, through
// the clip the widget's update gives, at the turn's four quarters.
void BM_PaintSweepFrame(benchmark::State& state) {
    Scene scene;
    Load(scene, 16);
    qint64 now = 5000;
    rm::ScopeView view(scene, [&now] { return now; });
    view.resize(kScopeSize);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        view.paintScope(painter, image.rect());
    }
    for (auto _ : state) {
        now += rm::ScopeView::kFrameMs;
        QPainter painter(&image);
        painter.setClipRect(view.sweepArea(now));
        view.paintScope(painter, image.rect());
    }
}
BENCHMARK(BM_PaintSweepFrame)->Unit(benchmark::kMicrosecond);

// One tick of an RM in mode 0 with the map chosen: the map's lines (25 for the sample,
// 1,000 for a large one), 15 targets, 30 echo sendings, the five texts and the marker.
void BM_DecodeApplyTick(benchmark::State& state) {
    std::vector<QByteArray> tick = MapBlocks(int(state.range(0)));
    for (int n = 1; n <= 15; ++n) tick.push_back(TargetBlock(n, n * 20, 500));
    for (int i = 0; i < 30; ++i) {
        tick.push_back(Block(kr::MakePointCodogram(i * 12, 700, {0x62}, 1, 0, false, false,
                                                   kr::kPolarForm)));
    }
    for (const kr::Codogram& c : kr::MakeTickTexts(1, 3725, {true, false, false, false, false})) {
        tick.push_back(Block(c));
    }
    tick.push_back(Block(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)));
    Scene scene;
    qint64 now = 0;
    for (auto _ : state) {
        now += 100;
        for (const QByteArray& b : tick) benchmark::DoNotOptimize(scene.apply(b, now));
        benchmark::DoNotOptimize(scene.age(now));
    }
    state.counters["blocks"] = double(tick.size());
}
BENCHMARK(BM_DecodeApplyTick)->Arg(25)->Arg(1000)->Unit(benchmark::kMicrosecond);

double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    // After the name: state is field 0, utime field 11, stime field 12 (clock ticks).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A display of 1280x1024 for the scope: an X server of the run's own (Xvfb on a free display
// number) where Xvfb is installed, else the offscreen platform with a screen of that size.
class ScopeDisplay {
public:
    ScopeDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        for (int display = 90; !xvfb.isEmpty() && display < 110; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) continue;
            server_.start(xvfb, {QStringLiteral(":%1").arg(display), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"});
            for (int i = 0; i < 50 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); ++i) {
                QTest::qWait(100);
            }
            if (server_.state() == QProcess::Running) {
                env_.insert("DISPLAY", QStringLiteral(":%1").arg(display));
                env_.insert("QT_QPA_PLATFORM", "xcb");
                name_ = "Xvfb 1280x1024";
                return;
            }
        }
        configFile_.open();
        configFile_.write(R"({"screens": [{"name": "scope", "x": 0, "y": 0, "width": 1280,
                             "height": 1024, "logicalDpi": 96}]})");
        configFile_.flush();
        env_.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + configFile_.fileName());
        name_ = "offscreen 1280x1024";
    }
    ~ScopeDisplay() {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    QProcessEnvironment environment() const { return env_; }
    const char* name() const { return name_; }

private:
    QProcess server_;
    QTemporaryFile configFile_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    const char* name_ = "";
};

// A connected rm-scope in mode 0 with the sample map, full-screen on 1280x1024, its sweep
// turning, for ten seconds.
void BM_ConnectedScopeCpu(benchmark::State& state) {
    const QString stage = qEnvironmentVariable("KR1_STAGE_DIR").isEmpty()
                              ? QCoreApplication::applicationDirPath() + "/../stage/kr"
                              : qEnvironmentVariable("KR1_STAGE_DIR") + "/kr";
    QTemporaryDir work;
    for (const char* file : {"map.dat", "biv_test.dat", "stations.txt", "ini_path.cfg"}) {
        QFile::copy(stage + "/" + file, work.filePath(file));
    }
    QDir().mkpath(work.filePath("config"));
    QFile::copy(stage + "/config/zon-k.txt", work.filePath("config/zon-k.txt"));
    for (auto _ : state) {
        krload::ServerProcess kr;
        QString error;
        if (!kr.start(stage + "/kr", work.path(), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        ScopeDisplay display;
        QProcess scope;
        QProcessEnvironment env = display.environment();
        env.insert("XDG_CONFIG_HOME", work.filePath("config-home"));  // nothing remembered
        scope.setProcessEnvironment(env);
        scope.start(stage + "/rm-scope", {"--map", "--full-screen", QString::number(kr.port())});
        if (!scope.waitForStarted()) {
            state.SkipWithError("rm-scope did not start");
            return;
        }
        QTest::qWait(2000);  // connected, map received
        const double before = CpuSeconds(scope.processId());
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(10000);
        state.SetLabel(display.name());
        const double share = (CpuSeconds(scope.processId()) - before) / (clock.elapsed() / 1000.0);
        state.counters["scope_cpu_percent"] = 100.0 * share;
        scope.terminate();
        scope.waitForFinished(3000);
        kr.stop();
    }
}
BENCHMARK(BM_ConnectedScopeCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
