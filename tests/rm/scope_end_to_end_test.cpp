// rm-scope against a real KR server on 127.0.0.1 (in process, with a scratch working folder):
// it registers and receives the map, a zone dragged with the mouse comes back as its outline,
// a composed target appears and moves, an echo appears when the sweep passes the target in
// the zone, answers reach the status bar, a target is edited, echoes are made and dragged, and
// the scope reconnects after KR restarts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include "kr/model/model.h"
#include "kr/model_fixture.h"
#include "kr/net/kr_server.h"
#include "rm/scope/control_panel.h"
#include "rm/scope/scope_view.h"
#include "rm/scope/scope_window.h"
#include "wire/fields.h"

namespace rm {
namespace {

class ScopeEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("stations.txt", {"0 0 0 0"});
        dir_.enableMaintenance();
        startServer(0);
        ASSERT_TRUE(server_->isListening()) << "no free pair of ports";
        {
            std::lock_guard lock(server_->state().map.mutex);
            server_->state().map.items.push_back(
                kr::MakeLineCodogram(0, 0, 45, 800, 1, 0, true, kr::kPolarForm));
        }
        ScopeOptions options;
        options.port = server_->rmPort();
        options.takeMap = true;
        window_ = std::make_unique<ScopeWindow>(options);
        window_->resize(1000, 760);
        window_->show();
        window_->start();
    }

    // A fresh server, on `port` or on a free one.
    void startServer(quint16 port) {
        server_ = std::make_unique<kr::KrServer>(kr::KrServerOptions{{}, QDir::currentPath()});
        for (int attempt = 0; attempt < 40 && !server_->isListening(); ++attempt) {
            server_->start(port ? port : quint16(20000 + QRandomGenerator::global()->bounded(40000)));
            if (!server_->isListening() && port) QTest::qWait(100);
        }
    }

    kr::ServerState& state() { return server_->state(); }
    const Scene& scene() { return window_->scene(); }
    ScopeView* view() { return window_->view(); }
    QString status(const char* name) {
        return window_->findChild<QLabel*>(QLatin1String(name))->text();
    }
    QPoint screen(double azimuth, double distance) {
        const Position p = FromPolar(azimuth, distance);
        return view()->toScreen(p.x, p.y).toPoint();
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), (from + to) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }
    // Turns the sweep so that a point at `azimuth` is at beam offset r now (as the KR
    // end-to-end tests do): the offset in stations.txt is taken with the next settings.
    void aimSweep(int azimuth, int r) {
        while (kr::ClockAngle(kr::ClockMs()) >= 330) QTest::qWait(50);
        const int offset = azimuth + 90 - r - kr::ClockAngle(kr::ClockMs());
        dir_.write("stations.txt", {QStringLiteral("%1 0 0 0").arg(offset)});
        window_->applySettings(window_->panel()->settings());
    }

    kr::test::ScratchDir dir_;
    std::unique_ptr<kr::KrServer> server_;
    std::unique_ptr<ScopeWindow> window_;
};

TEST_F(ScopeEndToEndTest, ZoneTargetAndEchoMakeTheirWayToTheScope) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene().lines().empty(); }, 5000));
    EXPECT_EQ(state().mapRm.load(), 1);
    EXPECT_TRUE(status("status_connection").startsWith("connected to 127.0.0.1:"));
    EXPECT_EQ(status("status_answer"), "carried out");  // the map choice
    EXPECT_EQ(status("status_rms"), "RMs: 1");
    EXPECT_TRUE(status("status_sync").startsWith("SYNC "));
    EXPECT_TRUE(status("status_uptime").startsWith("KR running 0:00:0"));

    drag(screen(60, 300), screen(140, 700));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene().zones().empty(); }, 3000));
    ASSERT_EQ(scene().zones().size(), 1u);
    const ZoneSegment zone = scene().zones()[0];
    EXPECT_NEAR(zone.fromAzimuth, 60, 1.5);
    EXPECT_NEAR(zone.toAzimuth, 140, 1.5);
    EXPECT_NEAR(zone.nearDistance, 300, 10);
    EXPECT_NEAR(zone.farDistance, 700, 10);
    // Dragging the end just drawn moves it.
    drag(screen(140, 700), screen(150, 800));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !scene().zones().empty() && scene().zones()[0].farDistance > 750; }, 3000));
    EXPECT_NEAR(scene().zones()[0].toAzimuth, 150, 1.5);

    state().model->pinnedSeconds = 1000;
    TargetForm asked;
    window_->askTarget = [&](const TargetForm& initial, bool) {
        asked = initial;
        TargetForm form = initial;
        form.course = 90;
        form.speed = 2000;
        form.speedClass = 3;
        form.kindCode = 4;
        return std::optional<TargetForm>(form);
    };
    window_->findChild<QAction*>(QStringLiteral("tool_targets"))->trigger();
    QTest::mouseClick(view(), Qt::LeftButton, {}, screen(100, 500));
    EXPECT_EQ(asked.number, 1);  // the first free number
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().targets().count(1) == 1; }, 3000));
    const SceneTarget first = scene().targets().at(1);
    EXPECT_NEAR(first.at.azimuth, 100, 1);
    EXPECT_NEAR(first.at.distance, 500, 5);
    EXPECT_EQ(first.kindCode, 4);
    EXPECT_EQ(first.speedCode, 4);
    state().model->pinnedSeconds = 1005;  // five seconds at 2 units a second, course 90
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return scene().targets().at(1).at.y > first.at.y + 9; }, 3000));
    EXPECT_EQ(scene().targets().at(1).track.size(), 1u);

    aimSweep(100, 333);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kr::test::Echoes(state()).empty(); }, 4000));
    aimSweep(100, 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene().echoes().empty(); }, 4000));
    const SceneEcho echo = *scene().echoes().begin();
    EXPECT_NEAR(echo.at.azimuth, scene().targets().at(1).at.azimuth, 1);
    EXPECT_EQ(echo.age, EchoAge::Young);

    // Deleting the target through the scope.
    window_->findChild<QAction*>(QStringLiteral("tool_zones"))->trigger();
    QMetaObject::invokeMethod(view(), "targetDeleteRequested", Q_ARG(int, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().targets().empty(); }, 3000));
}

TEST_F(ScopeEndToEndTest, TargetIsEditedAndEchoesAreMadeAndDraggedWithTheMouse) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().ticks() > 0; }, 5000));
    TargetForm form;
    form.number = 4;
    window_->composeTarget(FromPolar(200, 400), form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().targets().count(4) == 1; }, 3000));
    form.course = 180;
    form.speed = 1000;
    form.speedClass = 2;
    form.kindCode = 6;
    window_->changeTarget(4, form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().targets().at(4).kindCode == 6; }, 3000));
    const std::vector<kr::Target> targets = kr::test::Targets(state());
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].course, 180);
    EXPECT_EQ(targets[0].speed, 1000);
    EXPECT_DOUBLE_EQ(targets[0].speedClass, 3.2);
    EXPECT_EQ(window_->panel()->settings().optionC, 3);

    // Echo editing: a click makes one (option C goes to 0 first), the sweep shows it, and a
    // drag from it moves it.
    window_->findChild<QAction*>(QStringLiteral("tool_echoes"))->trigger();
    QTest::mouseClick(view(), Qt::LeftButton, {}, screen(300, 600));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kr::test::Echoes(state()).size() == 1; }, 3000));
    EXPECT_EQ(window_->panel()->settings().optionC, 0);
    aimSweep(300, 32);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scene().echoes().empty(); }, 4000));
    const Position shown = scene().echoes().begin()->at;
    drag(view()->toScreen(shown.x, shown.y).toPoint(), screen(320, 900));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return kr::test::Echoes(state()).at(0).distance > 850; }, 3000));
    EXPECT_NEAR(kr::test::Echoes(state()).at(0).azimuth, 320, 2);
}

TEST_F(ScopeEndToEndTest, ReconnectsAfterKrRestartsAndSaysSoMeanwhile) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().ticks() > 0; }, 5000));
    const quint16 port = server_->rmPort();
    server_.reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status("status_connection").startsWith("not connected: "); }, 3000));
    EXPECT_TRUE(scene().lines().empty());
    QTest::qWait(700);  // a failed attempt or two: the pause grows
    EXPECT_TRUE(status("status_connection").contains("next attempt in"));

    startServer(port);
    ASSERT_TRUE(server_->isListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().ticks() > 0; }, 8000));
    EXPECT_TRUE(status("status_connection").startsWith("connected to 127.0.0.1:"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state().mapRm.load() == 1; }, 3000));
}

}  // namespace
}  // namespace rm
