// The scene model fed with the codograms KR's own builders make: every kind lands where it
// should, echoes age and go, targets move and are deleted, the zone outline and the test
// pattern replace their predecessors, and the lists stay capped.
#include <gtest/gtest.h>

#include <cmath>

#include "kr/model/echo.h"
#include "kr/model/zones.h"
#include "rm/scene.h"
#include "wire/fields.h"
#include "wire/fields.h"
#include "wire/point_texts.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace rm {
namespace {

QByteArray Block(const kr::Codogram& c) {
    return kr::EncodeCodogramPayload(c);
}

kr::Codogram Echo(double az, double d, std::array<uint8_t, 5> chars = {0x62}) {
    return kr::MakePointCodogram(az, d, chars, 1, 0, false, false, kr::kPolarForm);
}

kr::Codogram TargetAt(int number, double az, double d) {
    kr::TargetFields t;
    t.number = number;
    t.azimuth = az;
    t.distance = d;
    t.marked = true;
    t.speedClass = 6.4;
    t.kindCode = 4;
    return kr::MakeTargetCodogram(t, 1, true);
}

TEST(SceneTest, MapLinesAndPointsLandAtTheirPositionsOnceEach) {
    Scene scene;
    const kr::Codogram line = kr::MakeLineCodogram(90, 100, 0, 64, 1, 3, true, kr::kPolarForm);
    const kr::Codogram cartesian = kr::MakeLineCodogram(10, 20, 90, 32, 1, 0, false, 1);
    for (int tick = 0; tick < 3; ++tick) {  // the map comes again on every tick
        scene.apply(Block(line), tick * 100);
        scene.apply(Block(cartesian), tick * 100);
        scene.apply(Block(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)), tick * 100);
    }
    ASSERT_EQ(scene.lines().size(), 2u);
    const SceneLine& l = scene.lines()[0];
    EXPECT_NEAR(l.x1, 0, 0.1);  // azimuth 90: along y
    EXPECT_NEAR(l.y1, 100, 0.1);
    EXPECT_NEAR(l.x2, 64, 0.1);  // heading 0: along x
    EXPECT_NEAR(l.y2, 100, 0.1);
    EXPECT_EQ(l.type, 3);
    EXPECT_TRUE(l.lighting);
    EXPECT_NEAR(scene.lines()[1].x1, 10, 1e-9);
    EXPECT_NEAR(scene.lines()[1].y2, 20 + 32, 0.05);
    EXPECT_FALSE(scene.lines()[1].lighting);
    EXPECT_EQ(scene.ticks(), 3);

    // An operator's point, with its text; the same point again is no new one.
    const kr::Codogram point =
        kr::MakePointCodogram(180, 50, {'0', '1', '2', '3', 0}, 1, 45, true, false, 2);
    EXPECT_EQ(scene.apply(Block(point), 400), Scene::kMapChanged);
    EXPECT_EQ(scene.apply(Block(point), 500), Scene::kNothing);
    ASSERT_EQ(scene.points().size(), 1u);
    EXPECT_EQ(scene.points()[0].text, "0123");
    EXPECT_NEAR(scene.points()[0].at.x, -50, 0.1);
    EXPECT_EQ(scene.points()[0].rotation, 45);
    EXPECT_TRUE(scene.points()[0].large);

    scene.clearMap();
    EXPECT_TRUE(scene.lines().empty());
    EXPECT_TRUE(scene.points().empty());
}

TEST(SceneTest, LinesOfATickWithoutMarkersJoinTheMapAfterAMoment) {
    Scene scene;
    scene.apply(Block(kr::MakeLineCodogram(0, 0, 0, 100, 1, 0, false, 2)), 1000);
    EXPECT_TRUE(scene.lines().empty());
    EXPECT_EQ(scene.age(1000 + kLineHeldMs - 1), Scene::kNothing);
    EXPECT_EQ(scene.age(1000 + kLineHeldMs), Scene::kMapChanged);
    EXPECT_EQ(scene.lines().size(), 1u);
}

TEST(SceneTest, TestPatternIsWhatTheLastMode4TickCarried) {
    Scene scene;
    const auto tick = [&](qint64 ms, int lines) {
        for (int i = 0; i < lines; ++i) {
            scene.apply(Block(kr::MakeLineCodogram(i * 90, 0, i * 90, 1600, 1, 0, false, 2)), ms);
        }
        scene.apply(Block(kr::MakeMarkerCodogram(kr::kMode4Marker, 1)), ms);
        scene.apply(Block(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)), ms);
    };
    tick(0, 4);
    tick(100, 4);
    EXPECT_EQ(scene.testPattern().size(), 4u);
    EXPECT_TRUE(scene.lines().empty());  // the pattern is no map
    tick(200, 2);
    EXPECT_EQ(scene.testPattern().size(), 2u);
    EXPECT_EQ(scene.age(200 + kTestPatternHeldMs + 1), Scene::kTestChanged);  // mode 4 left
    EXPECT_TRUE(scene.testPattern().empty());
}

TEST(SceneTest, TargetsMoveKeepATrackAndGoWithTheDeletionMarker) {
    Scene scene;
    EXPECT_EQ(scene.apply(Block(TargetAt(5, 0, 1000)), 0), Scene::kTargetsChanged);
    scene.apply(Block(TargetAt(5, 0, 998)), 1000);
    scene.apply(Block(TargetAt(7, 270, 300)), 1000);
    ASSERT_EQ(scene.targets().size(), 2u);
    const SceneTarget& five = scene.targets().at(5);
    EXPECT_NEAR(five.at.x, 998, 1e-9);
    EXPECT_NEAR(five.at.y, 0, 1e-9);
    EXPECT_TRUE(five.marked);
    EXPECT_EQ(five.speedCode, 4);  // 6.4 / 1.6
    EXPECT_EQ(five.kindCode, 4);
    ASSERT_EQ(five.track.size(), 1u);
    EXPECT_NEAR(five.track[0].x, 1000, 1e-9);
    EXPECT_NEAR(scene.targets().at(7).at.y, -300, 0.1);

    kr::TargetFields marker;
    marker.number = 5;
    marker.azimuth = kr::kDeletedAzimuth;
    marker.distance = kr::kDeletedDistance;
    EXPECT_EQ(scene.apply(Block(kr::MakeTargetCodogram(marker, 1, true)), 2000),
              Scene::kTargetsChanged);
    EXPECT_EQ(scene.targets().count(5), 0u);
    EXPECT_EQ(scene.targets().size(), 1u);
    // A marker for a target the scene never had changes nothing.
    EXPECT_EQ(scene.apply(Block(kr::MakeTargetCodogram(marker, 1, true)), 2100), Scene::kNothing);
}

// Course and speed come from the reports alone: a target KR moves north-east at 2 units a
// second reads 045 and 2000 (units per 1000 s); its timed trail keeps ten minutes.
TEST(SceneTest, TrailKeepsTenMinutesAndTheReportsGiveCourseAndSpeed) {
    struct Case {
        double course;  // of the motion
        double perSecond;
        std::optional<double> expectCourse;
    };
    const Case cases[] = {{0, 2, 0}, {45, 2, 45}, {90, 1, 90}, {200, 2, 200}, {315, 0.6, 315},
                          {0, 0, std::nullopt}};  // standing still: not moving, course unknown
    for (const Case& c : cases) {
        Scene scene;
        const Position start = FromPolar(30, 800);
        for (int s = 0; s <= 40; ++s) {
            const double x = start.x + std::cos(c.course * M_PI / 180) * c.perSecond * s;
            const double y = start.y + std::sin(c.course * M_PI / 180) * c.perSecond * s;
            const double az = NormalizedAzimuth(std::atan2(y, x) * 180 / M_PI);
            scene.apply(Block(TargetAt(3, az, std::hypot(x, y))), 1000 + s * 1000);
        }
        const SceneTarget& t = scene.targets().at(3);
        const auto motion = EstimatedMotion(t);
        if (!c.expectCourse) {
            EXPECT_TRUE(t.trail.empty());
            EXPECT_FALSE(motion);
            continue;
        }
        ASSERT_TRUE(motion) << c.course;
        // Positions go in steps of 0.2 on the wire, so the reading is near, not exact.
        EXPECT_NEAR(NormalizedAzimuth(motion->course - *c.expectCourse + 180), 180, 1.5) << c.course;
        EXPECT_NEAR(motion->speed, c.perSecond * 1000, 60) << c.course;
        // A place is kept when the target left it (a slow one may sit on a step for two).
        if (c.perSecond >= 1) EXPECT_EQ(t.trail.size(), 40u) << c.course;
        EXPECT_EQ(t.trail.back().ms, 40000);  // when KR reported it there
    }

    // Eleven minutes of reports: the trail holds the last ten, the track its 24 places.
    Scene scene;
    for (int s = 0; s < 660; ++s) scene.apply(Block(TargetAt(5, 10, 100 + s)), 1000 + s * 1000);
    const SceneTarget& t = scene.targets().at(5);
    EXPECT_EQ(t.track.size(), kMaxTrack);
    EXPECT_LE(t.updatedMs - t.trail.front().ms, kMaxTrailMs);
    EXPECT_GE(t.updatedMs - t.trail.front().ms, kMaxTrailMs - 1000);
}

TEST(SceneTest, EchoesTakeTheirAgeAndGoWhenKrStopsSendingThem) {
    Scene scene;
    EXPECT_EQ(scene.apply(Block(Echo(100, 500)), 0), Scene::kEchoesChanged);
    EXPECT_EQ(scene.apply(Block(Echo(100, 500)), 100), Scene::kNothing);  // the same pass
    ASSERT_EQ(scene.echoes().size(), 1u);
    EXPECT_EQ(scene.echoes().begin()->age, EchoAge::Young);

    // The next pass shows it older; an unowned echo elsewhere is a second one.
    EXPECT_EQ(scene.apply(Block(Echo(100, 500, {0x62, 0x13})), kTurnMs), Scene::kEchoesChanged);
    scene.apply(Block(Echo(200, 500, {0x62, 0x0D})), kTurnMs);
    ASSERT_EQ(scene.echoes().size(), 2u);
    std::map<double, SceneEcho> byAzimuth;
    for (const SceneEcho& e : scene.echoes()) byAzimuth[e.at.azimuth] = e;
    EXPECT_EQ(byAzimuth.begin()->second.age, EchoAge::FiveSix);
    EXPECT_EQ(byAzimuth.begin()->second.firstMs, 0);
    EXPECT_EQ(byAzimuth.rbegin()->second.age, EchoAge::NoOwner);

    // KR removes an echo past age 7 by no longer sending it.
    EXPECT_EQ(scene.age(kTurnMs + kEchoGoneMs), Scene::kNothing);
    EXPECT_EQ(scene.age(kTurnMs + kEchoGoneMs + 1), Scene::kEchoesChanged);
    EXPECT_TRUE(scene.echoes().empty());
}

TEST(SceneTest, AnswersShowForAMomentAndSetTheLastAnswer) {
    Scene scene;
    const auto answer = [](uint8_t text) {
        return kr::MakePointCodogram(30, 200, {text}, 1, 0, false, false, kr::kPolarForm);
    };
    EXPECT_EQ(scene.apply(Block(answer(kr::kCarriedOut)), 0),
              Scene::kAnswersChanged | Scene::kStatusChanged);
    scene.apply(Block(answer(kr::kRefused)), 1000);
    ASSERT_EQ(scene.answers().size(), 2u);
    EXPECT_TRUE(scene.answers()[0].carriedOut);
    EXPECT_NEAR(scene.answers()[0].at.azimuth, 30, kr::kAzimuthStep);
    EXPECT_EQ(scene.lastAnswer(), false);
    EXPECT_TRUE(scene.points().empty());  // an answer is no map point
    EXPECT_TRUE(scene.echoes().empty());
    scene.age(kAnswerShownMs + 1);
    EXPECT_EQ(scene.answers().size(), 1u);
    scene.age(1000 + kAnswerShownMs + 1);
    EXPECT_TRUE(scene.answers().empty());
    EXPECT_EQ(scene.lastAnswer(), false);
}

TEST(SceneTest, ZoneOutlineIsTurnedBackAndReplacedByTheNextOne) {
    Scene scene;
    const auto draw = [&](const std::vector<kr::Zone>& zones) {
        for (const kr::Codogram& c : kr::ZoneDisplayCodograms(zones, 1)) scene.apply(Block(c), 0);
    };
    draw({kr::MakeZone(350, 100, 10, 200), kr::MakeZone(100, 300, 120, 400)});
    ASSERT_EQ(scene.zones().size(), 2u);
    EXPECT_NEAR(scene.zones()[0].fromAzimuth, 350, 0.1);
    EXPECT_NEAR(scene.zones()[0].toAzimuth, 10, 0.1);
    EXPECT_NEAR(scene.zones()[0].nearDistance, 100, 1e-9);
    EXPECT_NEAR(scene.zones()[0].farDistance, 200, 1e-9);
    EXPECT_NEAR(scene.zones()[1].fromAzimuth, 100, 0.1);
    EXPECT_NEAR(scene.zones()[1].toAzimuth, 120, 0.1);

    draw({kr::MakeZone(0, 0, 0, 1000)});  // one breakpoint: the whole circle
    ASSERT_EQ(scene.zones().size(), 1u);
    EXPECT_EQ(scene.zones()[0].fromAzimuth, scene.zones()[0].toAzimuth);
    draw({});
    EXPECT_TRUE(scene.zones().empty());

    // A start without its end draws nothing.
    scene.apply(Block(kr::ZoneDisplayCodograms({kr::MakeZone(1, 2, 3, 4)}, 1)[1]), 0);
    EXPECT_EQ(scene.apply(Block(Echo(0, 10)), 0), Scene::kEchoesChanged);
    EXPECT_TRUE(scene.zones().empty());
}

TEST(SceneTest, TickTextsAndSyncFillTheStatusAndTurnTheSweep) {
    Scene scene(2);
    for (const kr::Codogram& c : kr::MakeTickTexts(2, 3725, {true, true, false, false, true})) {
        scene.apply(Block(c), 0);
    }
    EXPECT_EQ(scene.uptimeSeconds(), 3725);
    EXPECT_EQ(scene.connectedRms(), (std::array<bool, 5>{true, true, false, false, true}));

    EXPECT_FALSE(scene.sweepAzimuth(0));
    EXPECT_EQ(scene.apply(QByteArray("SYNC 10 100 190 280", 20), 1000),
              Scene::kSweepChanged | Scene::kStatusChanged);
    EXPECT_EQ(scene.lastSync(), "SYNC 10 100 190 280");
    EXPECT_NEAR(*scene.sweepAzimuth(1000), 100 - kSweepLineBehindSync, 1e-9);  // RM 2's angle
    EXPECT_NEAR(*scene.sweepAzimuth(3500), 130, 1e-9);                          // 36 a second
    EXPECT_NEAR(*scene.sweepAzimuth(11000), 40, 1e-9);                          // one turn
    scene.setRm(5);  // RM 5 takes the first
    scene.apply(QByteArray("SYNC 10 100 190 280", 20), 0);
    EXPECT_NEAR(*scene.sweepAzimuth(0), 310, 1e-9);

    // Texts that are not KR's, other blocks and junk change nothing.
    EXPECT_EQ(scene.apply(QByteArray("SYNC 1 2", 9), 0), Scene::kNothing);
    EXPECT_EQ(scene.apply(QByteArray(124, '\xff'), 0), Scene::kNothing);
    EXPECT_EQ(scene.apply(Block(kr::MakeTextCodogram(14, {'x'}, 1)), 0), Scene::kNothing);
    EXPECT_EQ(scene.uptimeSeconds(), 3725);
}

TEST(SceneTest, ListsAreCappedAgainstAFlood) {
    Scene scene;
    for (size_t i = 0; i < kMaxSceneEchoes + 10; ++i) {
        scene.apply(Block(Echo(double(i % 360), 10 + 5 * double(i / 360))), 0);
    }
    EXPECT_EQ(size_t(scene.echoes().size()), kMaxSceneEchoes);
    for (size_t i = 0; i < kMaxSceneLines + 10; ++i) {
        scene.apply(Block(kr::MakeLineCodogram(double(i % 360), 5 * double(i / 360), 0, 10, 1, 0,
                                               false, kr::kPolarForm)),
                    0);
    }
    scene.apply(Block(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)), 0);
    EXPECT_EQ(scene.lines().size(), kMaxSceneLines);
    EXPECT_EQ(scene.dropped(), 20);
    scene.clear();
    EXPECT_TRUE(scene.echoes().empty());
    EXPECT_TRUE(scene.lines().empty());
}

}  // namespace
}  // namespace rm
