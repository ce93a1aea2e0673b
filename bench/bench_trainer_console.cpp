// The console window's costs: start-up to the first shown window, one click on a control
// through the window's event path, the same handlers without a window, and the print
// pattern. Runs on the offscreen platform in a temporary copy of the staged tree
// (KR1_STAGE_DIR, else build/stage beside this executable).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/trainer/tree_copy.h"
#include "trainer/start_up.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/panel/console_panel.h"
#include "trainer/windows/main_form.h"
#include "trainer/console/print_pattern.h"
#include "trainer/exercise/session.h"
#include "trainer/ui/error_reporter.h"

namespace {

using namespace trainer;

class NullView : public ConsoleView {
public:
    void loadPicture(std::string_view, const QString&) override {}
    void setControlVisible(std::string_view, bool) override {}
    void setLampTimerInterval(int) override {}
};

void sendMouse(QWidget* w, QEvent::Type type) {
    const QPointF local(5, 5);
    QMouseEvent e(type, local, local, w->mapToGlobal(local), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void startUp(benchmark::State& state) {
    for (auto _ : state) {
        Console console;
        CreateWindows(console);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(Windows().Main_form->isVisible());
        state.PauseTiming();
        DestroyWindows();
        state.ResumeTiming();
    }
}
// The first start in the process decodes every picture; later ones find them cached.
void BM_StartUpFirst(benchmark::State& state) {
    startUp(state);
}
BENCHMARK(BM_StartUpFirst)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_StartUp(benchmark::State& state) {
    startUp(state);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

void BM_BitSwitchClickWindow(benchmark::State& state) {
    Console console;
    CreateWindows(console);
    QWidget* b17 = Windows().Main_form->findChild<QWidget*>(QStringLiteral("b17"));
    for (auto _ : state) {
        sendMouse(b17, QEvent::MouseButtonPress);
        sendMouse(b17, QEvent::MouseButtonRelease);
    }
    DestroyWindows();
}
BENCHMARK(BM_BitSwitchClickWindow)->Unit(benchmark::kMicrosecond);

void BM_StartPressWindow(benchmark::State& state) {
    Console console;
    CreateWindows(console);
    ShelfOnClick(console, Shelf::p);
    QWidget* start = Windows().Main_form->findChild<QWidget*>(QStringLiteral("start"));
    for (auto _ : state) {
        sendMouse(start, QEvent::MouseButtonPress);
        sendMouse(start, QEvent::MouseButtonRelease);
    }
    DestroyWindows();
}
BENCHMARK(BM_StartPressWindow)->Unit(benchmark::kMicrosecond);

void BM_BitSwitchClickCore(benchmark::State& state) {
    NullView view;
    Console console;
    console.view = &view;
    for (auto _ : state) BitSwitchClick(console, 17);
}
BENCHMARK(BM_BitSwitchClickCore);

// The same click watched by an exercise: the recorder appends one action.
void BM_BitSwitchClickWatched(benchmark::State& state) {
    NullView view;
    Console console;
    console.view = &view;
    exercise::Session session({{exercise::FindExercise("UUV_2_CHECK")}}, QDateTime());
    console.observer = &session;
    for (auto _ : state) BitSwitchClick(console, 17);
}
BENCHMARK(BM_BitSwitchClickWatched)->Iterations(100000);

// ПУСК judged by an exercise: a copy of the console, the judge over the 28 rows, the verdict.
void BM_StartPressJudged(benchmark::State& state) {
    NullView view;
    Console console;
    console.view = &view;
    InitConsole(console);
    ShelfOnClick(console, Shelf::p);
    exercise::Session session({{exercise::FindExercise("UUV_2_CHECK")}}, QDateTime());
    console.observer = &session;
    for (auto _ : state) KeyMouseDown(console, Key::start);
}
BENCHMARK(BM_StartPressJudged)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_WritePrintPattern(benchmark::State& state) {
    for (auto _ : state) WritePrintPattern();
}
BENCHMARK(BM_WritePrintPattern)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString stage = qEnvironmentVariable("KR1_STAGE_DIR");
    if (stage.isEmpty()) stage = QCoreApplication::applicationDirPath() + "/../stage";
    QTemporaryDir tree;
    if (!tree.isValid() || !test::copyTree(stage + "/trainer", tree.path())) {
        std::fprintf(stderr, "staged trainer tree not found under %s\n", qPrintable(stage));
        return 1;
    }
    QDir::setCurrent(tree.path() + "/bin");
    RecordingReporter errors;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!errors.messages.isEmpty()) {
        std::fprintf(stderr, "errors during the run: %s\n", qPrintable(errors.messages.join("; ")));
        return 1;
    }
    return 0;
}
