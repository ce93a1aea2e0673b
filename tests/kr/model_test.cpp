#include <gtest/gtest.h>

#include <cmath>

#include "kr/model/config.h"
#include "kr/model/zones.h"
#include "model_fixture.h"
#include "wire/fields.h"

namespace kr {
namespace {

using test::Drain;
using test::Rm;
using test::ScratchDir;

TEST(TargetMotion, CrossingTheEdgeTurnsBackAndReturns) {
    Target t;
    t.azimuth = 0;
    t.distance = 1600;
    t.course = 0;
    t.speed = 2000;  // 2 units a second
    t.updated = 100;
    ASSERT_TRUE(MoveTarget(t, 150));  // x = 1700
    EXPECT_NEAR(t.distance, 1700, 1e-9);
    EXPECT_EQ(t.course, 180);
    EXPECT_EQ(t.updated, 150);
    ASSERT_TRUE(MoveTarget(t, 160));
    EXPECT_NEAR(t.distance, 1680, 1e-6);
    EXPECT_EQ(t.course, 180);  // still beyond the limit, but heading back: no second turn
    EXPECT_NEAR(t.azimuth, 0, 1e-9);
    ASSERT_TRUE(MoveTarget(t, 200));
    EXPECT_NEAR(t.distance, 1600, 1e-6);
    EXPECT_EQ(t.course, 180);
}

TEST(TargetMotion, NoMoveWithoutSpeedOrAWholeSecond) {
    Target t;
    t.distance = 10;
    t.updated = 5;
    t.reported = 0b110;
    EXPECT_FALSE(MoveTarget(t, 100));  // speed 0
    t.speed = 100;
    EXPECT_FALSE(MoveTarget(t, 5));
    EXPECT_EQ(t.reported, 0b110u);
    EXPECT_TRUE(MoveTarget(t, 6));
    EXPECT_EQ(t.reported, 0u);  // every RM gets the new position
}

TEST(TargetMotion, AzimuthQuadrants) {
    EXPECT_DOUBLE_EQ(AzimuthOf(0, 0), 0);
    EXPECT_DOUBLE_EQ(AzimuthOf(0, 5), 90);
    EXPECT_DOUBLE_EQ(AzimuthOf(0, -5), 270);
    EXPECT_DOUBLE_EQ(AzimuthOf(5, 0), 0);
    EXPECT_DOUBLE_EQ(AzimuthOf(-5, 0), 180);
    EXPECT_NEAR(AzimuthOf(1, 1), 45, 1e-9);
    EXPECT_NEAR(AzimuthOf(-1, 1), 135, 1e-9);
    EXPECT_NEAR(AzimuthOf(-1, -1), 225, 1e-9);
    EXPECT_NEAR(AzimuthOf(1, -1), 315, 1e-9);
    EXPECT_LT(AzimuthOf(1, -1e-300), 360);
}

TEST(Config, ReadConfigValueKeysIgnoreCaseSectionsAndSpacesDoNot) {
    ScratchDir dir;
    EXPECT_EQ(ReadConfigValue("zon-k", "УПР.", "ТР.ВНУТР"), 0);  // no ini_path.cfg
    dir.write("ini_path.cfg", {"Config"});
    EXPECT_EQ(ReadConfigValue("zon-k", "УПР.", "ТР.ВНУТР"), 0);  // no file
    // A section of another case, or a key with spaces round it, is not the one asked for.
    dir.write("config/ZON-K.txt", {"[упр.]", "ТР.ВНУТР=1", "[УПР.]", " ТР.ВНУТР=1", "ТР.ВНУТР =1"});
    EXPECT_EQ(ReadConfigValue("zon-k", "УПР.", "ТР.ВНУТР"), 0);
    EXPECT_FALSE(TargetMaintenanceEnabled());
    dir.write("config/ZON-K.txt",
              {"[Упр.Доп]", "ТР.ВНУТР=7", "[упр.]", "ТР.ВНУТР=8", "[УПР.] comment", "тр.внутр= 42",
               "тр.внутр=43", "другой=x", "[ПРОЧ.]", "КЛЮЧ=5"});
    // "[Упр.Доп]" does not begin with "[УПР.]"; the key's case does not matter; the first
    // matching key counts.
    EXPECT_EQ(ReadConfigValue("zon-k", "УПР.", "ТР.ВНУТР"), 42);
    EXPECT_EQ(ReadConfigValue("zon-k", "ПРОЧ.", "ключ"), 5);
    EXPECT_EQ(ReadConfigValue("zon-k", "ПРОЧ.", "ТР.ВНУТР"), 0);  // key of another section
    EXPECT_EQ(ReadConfigValue("zon-k", "УПР.", "другой"), 0);     // not a number
    EXPECT_EQ(ReadConfigValue("zon-k", "НЕТ", "КЛЮЧ"), 0);
    EXPECT_TRUE(TargetMaintenanceEnabled());
}

TEST(Config, StationOffsets) {
    ScratchDir dir;
    EXPECT_EQ(ReadStationOffsets(), (std::array<int, 4>{0, 0, 0, 0}));
    dir.write("stations.txt", {"10 -20", "  30\t40 99"});
    const auto offsets = ReadStationOffsets();
    EXPECT_EQ(offsets, (std::array<int, 4>{10, -20, 30, 40}));
    EXPECT_EQ(StationOffsetFor(offsets, 4), 40);
    EXPECT_EQ(StationOffsetFor(offsets, 5), 10);
    EXPECT_EQ(StationOffsetFor(offsets, -1), 10);
    // A badly edited file, or none, keeps the values last read; the bad line is named once.
    struct Edit {
        const char* name;
        QStringList lines;  // none: the file is removed
        std::array<int, 4> offsets;
        const char* problem;  // "": nothing to say
    };
    const std::vector<Edit> edits = {
        {"a word that is no number",
         {"7 junk"},
         {10, -20, 30, 40},
         "line 1 cannot be read as station offsets (\"7 junk\"); the offsets stay 10 -20 30 40"},
        {"read again unchanged: said once", {"7 junk"}, {10, -20, 30, 40}, ""},
        {"a bad second line", {"1 2", "3x 4"}, {10, -20, 30, 40}, "line 2 cannot be read"},
        {"too few numbers", {"1 2 3"}, {10, -20, 30, 40}, "fewer than four"},
        {"removed", {}, {10, -20, 30, 40}, ""},
        {"good again", {"1 2 3 4 junk"}, {1, 2, 3, 4}, ""},
        {"removed after", {}, {1, 2, 3, 4}, ""},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        QFile::remove(QStringLiteral("stations.txt"));
        if (!e.lines.isEmpty()) dir.write("stations.txt", e.lines);
        QString problem;
        EXPECT_EQ(ReadStationOffsets(&problem), e.offsets);
        if (*e.problem == 0) {
            EXPECT_TRUE(problem.isEmpty()) << qPrintable(problem);
        } else {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(e.problem))) << qPrintable(problem);
        }
    }
}

TEST(Maintenance, WithoutConfigurationTargetsNeverMoveOrReport) {
    ScratchDir dir;
    ServerState server;
    Rm rm(server, 1);
    server.model->pinnedSeconds = 1000;
    Target t;
    t.number = 1;
    t.distance = 100;
    t.speed = 1000;
    CreateTarget(server, t);
    server.model->pinnedSeconds = 1010;
    MaintainTargets(rm.ctx);
    EXPECT_TRUE(Drain(server).empty());
    EXPECT_NEAR(test::Targets(server).at(0).distance, 100, 1e-9);

    dir.enableMaintenance();
    MaintainTargets(rm.ctx);
    const auto out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(GetKind(out[0]), kTargetNew);
    EXPECT_NEAR(ReadPolar(out[0]).distance, 110, 0.1);
    MaintainTargets(rm.ctx);  // reported already, no move within the second
    EXPECT_TRUE(Drain(server).empty());
}

TEST(Maintenance, OnlyTheSessionsGroupAndDeletionMarkersGoOnce) {
    ServerState server;
    Rm rm(server, 2);
    rm.session.targetGroup = 3;
    Target mine, other;
    mine.number = 4;
    mine.owner = 3;
    other.number = 5;
    other.owner = 1;
    CreateTarget(server, mine);
    CreateTarget(server, other);
    MaintainTargetsNow(rm.ctx);
    auto out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ReadField(out[0], 0, 20, 23), 4u);
    EXPECT_EQ(out[0].rm, 2);

    ASSERT_TRUE(DeleteTarget(server, 4));
    EXPECT_FALSE(FindTarget(server, 4));
    MaintainTargetsNow(rm.ctx);
    out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(ReadPolar(out[0]).distance, 666.0, 0.1);
    EXPECT_NEAR(ReadPolar(out[0]).azimuth, 13.0, 0.05);
    EXPECT_EQ(test::Targets(server).size(), 1u);  // the marker went out and was removed
    EXPECT_FALSE(DeleteTarget(server, 4));
}

TEST(Maintenance, RecreatingANumberMarksTheOldTargetDeleted) {
    ServerState server;
    Target t;
    t.number = 7;
    t.distance = 50;
    CreateTarget(server, t);
    t.distance = 60;
    CreateTarget(server, t);
    const auto all = test::Targets(server);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].isDeletionMarker());
    EXPECT_NEAR(FindTarget(server, 7)->distance, 60, 1e-9);
    for (int i = 0; i < 200; ++i) CreateTarget(server, t);  // nobody removes the markers
    EXPECT_LE(test::Targets(server).size(), kMaxTargets);
}

TEST(Zones, SectorTestAndStoredAzimuths) {
    const Zone z = MakeZone(-10, 100, 370, 200);
    EXPECT_DOUBLE_EQ(z.a1, 350);
    EXPECT_DOUBLE_EQ(z.a2, 10);
    EXPECT_TRUE(InZone(z, 355, 150));
    EXPECT_TRUE(InZone(z, 5, 100));
    EXPECT_FALSE(InZone(z, 180, 150));
    EXPECT_FALSE(InZone(z, 0, 201));
    EXPECT_TRUE(InZone(MakeZone(40, 200, 40, 100), 220, 150));  // equal ends: whole circle
}

TEST(Zones, DisplayOfAZoneAcrossNorth) {
    const std::vector<Zone> zones{MakeZone(350, 100, 10, 200)};
    const auto out = ZoneDisplayCodograms(zones, 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(GetKind(out[0]), kZoneDisplay);
    EXPECT_EQ(GetKind(out[1]), kZoneStart);
    EXPECT_EQ(GetKind(out[2]), kZoneEnd);
    EXPECT_EQ(out[1].at(0, 5), '1');
    EXPECT_EQ(ReadField(out[1], 2, 9, 20), RoundHalfAway(80 / kAzimuthStep));
    EXPECT_NEAR(ReadPolar(out[1]).distance, 100, 1e-9);
    EXPECT_EQ(ReadField(out[2], 2, 9, 20), RoundHalfAway(100 / kAzimuthStep));
    EXPECT_NEAR(ReadPolar(out[2]).distance, 200, 1e-9);
    for (const auto& c : out) EXPECT_EQ(c.rm, 3);
    EXPECT_EQ(ZoneDisplayCodograms({}, 3).size(), 1u);
}

TEST(Zones, OverlappingRangesMergeAndSeparateOnesDoNot) {
    auto outline = ZoneOutline({MakeZone(20, 100, 60, 200), MakeZone(20, 300, 60, 150)});
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_DOUBLE_EQ(outline[0].p, 20);
    EXPECT_DOUBLE_EQ(outline[0].q, 60);
    EXPECT_DOUBLE_EQ(outline[0].nearer, 100);
    EXPECT_DOUBLE_EQ(outline[0].farther, 300);

    outline = ZoneOutline({MakeZone(20, 250, 60, 300), MakeZone(20, 100, 60, 200)});
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_DOUBLE_EQ(outline[0].nearer, 100);
    EXPECT_DOUBLE_EQ(outline[1].nearer, 250);

    // Partly overlapping sectors: 20-40 one zone, 40-60 both, 60-80 the other.
    outline = ZoneOutline({MakeZone(20, 100, 60, 200), MakeZone(40, 150, 80, 300)});
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_DOUBLE_EQ(outline[1].p, 40);
    EXPECT_DOUBLE_EQ(outline[1].farther, 300);
}

// A target at azimuth 100 is in the beam window (300 < r < 330) at angles 221-249.
struct BeamTest : ::testing::Test {
    ServerState server;
    Rm rm{server, 2};
    void SetUp() override {
        Target t;
        t.number = 1;
        t.azimuth = 100;
        t.distance = 500;
        CreateTarget(server, t);
    }
    bool seen() { return test::Targets(server).at(0).seen[2]; }
};

TEST_F(BeamTest, AnyZoneOfTheSessionGivesAnEcho) {
    rm.session.zones = {MakeZone(200, 10, 220, 20), MakeZone(90, 400, 110, 600)};
    BeamOnTargets(rm.ctx, 200);
    EXPECT_FALSE(seen());
    BeamOnTargets(rm.ctx, 230);
    EXPECT_TRUE(seen());
    auto echoes = test::Echoes(server);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].owner, 2);
    EXPECT_NEAR(echoes[0].distance, 500, 1e-9);
    BeamOnTargets(rm.ctx, 235);  // same pass: nothing new
    EXPECT_EQ(test::Echoes(server).size(), 1u);
}

TEST_F(BeamTest, WithoutZonesNoEchoButSeenFollowsTheWindow) {
    BeamOnTargets(rm.ctx, 230);
    EXPECT_TRUE(seen());
    EXPECT_TRUE(test::Echoes(server).empty());
    BeamOnTargets(rm.ctx, 300);
    EXPECT_FALSE(seen());
}

TEST_F(BeamTest, ANearEchoFollowsTheTarget) {
    {
        std::lock_guard lock(server.model->echoesMutex);
        server.model->echoes.push_back(MakeEcho(99, 100.5, 495, 0));
    }
    BeamOnTargets(rm.ctx, 230);
    const auto echoes = test::Echoes(server);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_NEAR(echoes[0].distance, 500, 1e-9);
    EXPECT_NEAR(echoes[0].azimuth, 100, 1e-9);
}

// An echo at azimuth 100 is under the beam (0 <= r <= 30) at angles 160-190.
std::vector<std::string> agesOverPasses(ServerState& server, Rm& rm, int passes) {
    std::vector<std::string> texts;
    for (int i = 0; i < passes; ++i) {
        GenerateEchoes(rm.ctx, 175);
        GenerateEchoes(rm.ctx, 176);  // same pass: sent again, not aged
        GenerateEchoes(rm.ctx, 250);
        const auto out = Drain(server);
        if (out.empty()) {
            texts.push_back("gone");
            continue;
        }
        EXPECT_EQ(out.size(), 2u);
        const auto chars = ReadPointChars(out[0]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X %02X", chars[0], chars[1]);
        texts.push_back(buf);
    }
    return texts;
}

TEST(EchoGenerator, OwnedEchoAgesOut) {
    ServerState server;
    Rm rm(server, 1);
    server.model->echoes.push_back(MakeEcho(1, 100, 300, 4));
    const std::vector<std::string> expected{"62 00", "62 00", "62 00", "62 0B", "62 13",
                                            "62 13", "62 1E", "gone",  "gone"};
    EXPECT_EQ(agesOverPasses(server, rm, 9), expected);
    EXPECT_TRUE(test::Echoes(server).empty());
}

TEST(EchoGenerator, UnownedEchoAndAPositionChangeResetsTheAge) {
    ServerState server;
    Rm rm(server, 1);
    server.model->echoes.push_back(MakeEcho(1, 100, 300, 0));
    EXPECT_EQ(agesOverPasses(server, rm, 1), std::vector<std::string>{"62 0D"});
    MoveEcho(server.model->echoes[0], 100, 310);
    EXPECT_EQ(agesOverPasses(server, rm, 3), (std::vector<std::string>{"62 0D", "gone", "gone"}));
}

// The shipped stations.txt: offsets 0, 90, 180 and 270 for RMs 1-4; RM 5 takes the first.
constexpr int kShippedOffsets[] = {0, 90, 180, 270, 0};

// Several RMs on one server, each ticking with the clock's sweep angle plus its offset.
struct Sweep {
    explicit Sweep(int rms) {
        for (int n = 1; n <= rms; ++n) {
            auto rm = std::make_unique<Rm>(server, n);
            rm->session.angleOffset = kShippedOffsets[n - 1];
            rm->session.zones = {MakeZone(0, 0, 0, 1500)};  // the whole circle
            this->rms.push_back(std::move(rm));
        }
    }
    // One tick (3.6 degrees of sweep, 100 ms) of every RM, in RM order. Returns, per RM, the
    // echo texts it was sent ("62 0B"), keyed by echo id order.
    std::vector<std::vector<std::string>> tick(int clockAngle) {
        std::vector<std::vector<std::string>> texts(rms.size());
        for (size_t i = 0; i < rms.size(); ++i) {
            RunSweep(rms[i]->ctx, clockAngle + rms[i]->session.angleOffset);
            for (const Codogram& c : Drain(server)) {
                const auto chars = ReadPointChars(c);
                if (chars[0] != 0x62) continue;
                char buf[16];
                std::snprintf(buf, sizeof buf, "%02X %02X", chars[0], chars[1]);
                texts[i].push_back(buf);
            }
        }
        return texts;
    }
    ServerState server;
    std::vector<std::unique_ptr<Rm>> rms;
};

int ClockAngleAtTick(int tick) {
    return int(int64_t(tick) * 100 * 36 / 1000 % 360);
}

// The beam window follows the sweep for every offset: a target anywhere, including azimuths
// 0-120 that RMs 3 and 4 used to miss, gets an echo from every RM within one turn.
TEST(SweepTest, EveryOffsetFindsTargetsInEverySector) {
    for (int rm = 1; rm <= 4; ++rm) {
        for (double azimuth : {0.0, 15.0, 100.0, 200.0, 300.0, 359.5}) {
            ServerState server;
            Rm one(server, rm);
            one.session.angleOffset = kShippedOffsets[rm - 1];
            one.session.zones = {MakeZone(0, 100, 0, 900)};
            Target t;
            t.number = 1;
            t.azimuth = azimuth;
            t.distance = 500;
            CreateTarget(server, t);
            bool echoSent = false;
            for (int tick = 0; tick < 200 && !echoSent; ++tick) {
                RunSweep(one.ctx, ClockAngleAtTick(tick) + one.session.angleOffset);
                for (const Codogram& c : Drain(server)) echoSent |= ReadPointChars(c)[0] == 0x62;
            }
            EXPECT_TRUE(echoSent) << "RM " << rm << ", target at azimuth " << azimuth;
        }
    }
}

// Each RM's beam starts one pass over a target per turn, however the other RMs' beams stand:
// with the echo taken away after every tick, RM 1 makes exactly one new echo a turn.
TEST(SweepTest, ATargetsPassStartsOncePerTurnOfEachBeam) {
    Sweep sweep(2);
    sweep.rms[1]->session.zones.clear();  // only RM 1 makes echoes
    Target t;
    t.number = 1;
    t.azimuth = 100;
    t.distance = 500;
    CreateTarget(sweep.server, t);
    int made = 0;
    for (int tick = 0; tick < 300; ++tick) {
        sweep.tick(ClockAngleAtTick(tick));
        std::lock_guard lock(sweep.server.model->echoesMutex);
        made += int(sweep.server.model->echoes.size());
        sweep.server.model->echoes.clear();
    }
    EXPECT_EQ(made, 3);  // three turns
}

// An owned echo ages by turns of the sweep: every RM sees it once a turn (one run of ticks
// under its beam) with the ages it would see alone, and it lives seven turns.
TEST(EchoGenerator, EchoAgesByTurnsWithTwoAndFiveRms) {
    const std::vector<std::string> alone{"62 00", "62 00", "62 00", "62 0B",
                                         "62 13", "62 13", "62 1E"};
    for (int rms : {1, 2, 5}) {
        Sweep sweep(rms);
        sweep.server.model->echoes.push_back(MakeEcho(1, 100, 300, 1));
        std::vector<std::vector<std::string>> passes(rms);  // per RM, the text of each pass
        std::vector<int> lastTick(rms, -1000);
        for (int tick = 0; tick < 1000; ++tick) {
            const auto texts = sweep.tick(ClockAngleAtTick(tick));
            for (int i = 0; i < rms; ++i) {
                if (texts[i].empty()) continue;
                ASSERT_EQ(texts[i].size(), 1u);
                if (tick - lastTick[i] > 1) {  // a new pass
                    if (!passes[i].empty()) {
                        EXPECT_GE(tick - lastTick[i], 90) << rms << " RMs, RM " << i + 1;
                    }
                    passes[i].push_back(texts[i][0]);
                } else {
                    EXPECT_EQ(texts[i][0], passes[i].back()) << "the age changes within a pass";
                }
                lastTick[i] = tick;
            }
        }
        for (int i = 0; i < rms; ++i) {
            EXPECT_EQ(passes[i], alone) << rms << " RMs, RM " << i + 1;
        }
        EXPECT_TRUE(test::Echoes(sweep.server).empty());
    }
}

}  // namespace
}  // namespace kr
