// End to end: a KrServer on 127.0.0.1 with a working folder of its files, and RMs driven
// over real TCP by rm-sim's client, builders and decoder: targets composed, moved and deleted,
// modes, the map RM, station state, zones and their outline, echoes under the sweep, and
// five RMs ticking at once.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <set>

#include "kr/model/model.h"
#include "kr/net/kr_server.h"
#include "model_fixture.h"
#include "rm/codogram_args.h"
#include "rm/decoder.h"
#include "rm/rm_client.h"
#include "wire/fields.h"
#include "wire/point_texts.h"
#include "wire/protocol.h"

namespace kr {
namespace {

using rm::RmClient;

const QString kHost = QStringLiteral("127.0.0.1");

Codogram Settings(const QString& words) {
    QString error;
    const Codogram c = rm::BuildSettings(words.split(u' '), &error);
    EXPECT_TRUE(error.isEmpty()) << words.toStdString() << ": " << error.toStdString();
    return c;
}

// Commands go with mode 1 unless they say otherwise: the RMs here keep their ticks short.
Codogram Command(const QString& name, const QString& words = {}) {
    QStringList keys = words.split(u' ', Qt::SkipEmptyParts);
    if (!words.contains(QLatin1String("mode="))) keys << QStringLiteral("mode=1");
    QString error;
    const Codogram c = rm::BuildCommand(name, keys, &error);
    EXPECT_TRUE(error.isEmpty()) << name.toStdString() << ": " << error.toStdString();
    return c;
}

bool IsAnswer(const Codogram& c, uint8_t answer) {
    const auto chars = ReadPointChars(c);
    return GetKind(c) == kPoint && chars[0] == answer && chars[1] == 0;
}

bool IsEcho(const Codogram& c) {
    return GetKind(c) == kPoint && ReadPointChars(c)[0] == 0x62;
}

// Codograms from `client` until one matches; nullopt when none came in time.
std::optional<Codogram> ReadUntil(RmClient& client,
                                  const std::function<bool(const Codogram&)>& match,
                                  int timeoutMs = 3000) {
    QDeadlineTimer deadline(timeoutMs);
    while (auto c = client.readCodogram(int(deadline.remainingTime()))) {
        if (match(*c)) return c;
    }
    return std::nullopt;
}

std::optional<Codogram> ReadKind(RmClient& client, int kind) {
    return ReadUntil(client, [kind](const Codogram& c) { return GetKind(c) == kind; });
}

// The next command answer: 0x17 or 0x0A, 0 when none came.
int NextAnswer(RmClient& client) {
    const auto c = ReadUntil(client, [](const Codogram& c) {
        return IsAnswer(c, kCarriedOut) || IsAnswer(c, kRefused);
    });
    return c ? ReadPointChars(*c)[0] : 0;
}

// Every codogram that arrives within the time.
std::vector<Codogram> Collect(RmClient& client, int ms) {
    std::vector<Codogram> all;
    QDeadlineTimer deadline(ms);
    while (auto c = client.readCodogram(int(deadline.remainingTime()))) all.push_back(*c);
    return all;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("stations.txt", {"0 0 0 0"});
        dir_.enableMaintenance();
        server_ = std::make_unique<KrServer>(KrServerOptions{{}, QDir::currentPath()});
        for (int attempt = 0; attempt < 40 && !server_->isListening(); ++attempt) {
            server_->start(quint16(20000 + QRandomGenerator::global()->bounded(40000)));
        }
        ASSERT_TRUE(server_->isListening()) << "no free pair of ports";
    }
    void TearDown() override { server_.reset(); }

    ServerState& state() { return server_->state(); }

    std::unique_ptr<RmClient> registered(int rm) {
        auto client = std::make_unique<RmClient>();
        EXPECT_TRUE(client->connectAndRegister(kHost, server_->rmPort(), rm));
        EXPECT_TRUE(QTest::qWaitFor([&] { return state().stations.rmConnected(rm); }, 3000));
        return client;
    }

    // Turns RM 1's sweep (through its offset in stations.txt, taken at its next settings
    // codogram) so that a point at `azimuth` is at beam offset r (azimuth - angle + 90) now;
    // r then falls by 36 degrees a second.
    void aimSweep(RmClient& rm, int azimuth, int r) {
        // The clock's angle drops by 360 when it wraps, which would throw r a turn away; aim
        // only when the next wrap is more than the few ticks ahead that taking the aim needs.
        while (ClockAngle(ClockMs()) >= 330) QTest::qWait(50);
        const int offset = azimuth + 90 - r - ClockAngle(ClockMs());
        dir_.write("stations.txt", {QStringLiteral("%1 0 0 0").arg(offset)});
        rm.sendCodogram(Settings("mode=1 c=3"));
    }

    test::ScratchDir dir_;  // first made, last gone: the server reads its files from here
    std::unique_ptr<KrServer> server_;
};

TEST_F(EndToEndTest, TargetIsComposedMovesTurnsBackAtTheEdgeAndIsDeleted) {
    state().model->pinnedSeconds = 1000;
    auto rm = registered(1);
    rm->sendCodogram(Settings("mode=1 c=3"));
    rm->sendCodogram(Command("target-new", "n=5 az=0 d=1637 marked=1"));
    rm->sendCodogram(Command("target-course", "level=100 course=0"));
    rm->sendCodogram(Command("target-speed", "speed=2000"));
    rm->sendCodogram(Command("target-class", "class=3 kind=4"));
    rm->sendCodogram(Command("target-confirm"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(NextAnswer(*rm), kCarriedOut) << "command " << i;

    auto target = ReadKind(*rm, kTargetNew);
    ASSERT_TRUE(target);
    EXPECT_EQ(rm::DescribeCodogram(*target),
              "target, new position (kind 6): target 5 at az 0.0, d 1637.0, marked, speed "
              "class 6.4, kind code 4");

    // One second at 2 units a second passes the edge at 1638.4: the target takes the point
    // (sent capped at the field's 1638.2) and turns back; the next second brings it home.
    state().model->pinnedSeconds = 1001;
    target = ReadKind(*rm, kTargetNew);
    ASSERT_TRUE(target);
    EXPECT_NEAR(ReadPolar(*target).distance, 1638.2, 1e-9);
    EXPECT_EQ(test::Targets(state()).at(0).course, 180);
    state().model->pinnedSeconds = 1002;
    target = ReadKind(*rm, kTargetNew);
    ASSERT_TRUE(target);
    EXPECT_NEAR(ReadPolar(*target).distance, 1637.0, 1e-9);

    rm->sendCodogram(Command("target-delete", "n=5"));
    EXPECT_EQ(NextAnswer(*rm), kCarriedOut);
    target = ReadKind(*rm, kTargetNew);
    ASSERT_TRUE(target);
    EXPECT_EQ(rm::DescribeCodogram(*target),
              "target, new position (kind 6): target 5 deleted (marker at az 13.0, d 666.0)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::Targets(state()).empty(); }, 3000));

    // Numbers run 1 to 15.
    rm->sendCodogram(Command("target-new", "n=16 az=10 d=100"));
    EXPECT_EQ(NextAnswer(*rm), kRefused);
}

TEST_F(EndToEndTest, Mode3RepeatsTheSettingsAndSendsTextsAndItsMarkerEveryTick) {
    auto rm = registered(1);
    rm->sendCodogram(Settings("mode=3 group=1"));
    const auto sync = rm->readBlock();
    ASSERT_TRUE(sync);
    EXPECT_TRUE(rm::DescribePayload(*sync).startsWith("SYNC: ")) << sync->constData();
    // The repeat comes back to its sender although the codogram names no station.
    const auto repeat = ReadKind(*rm, kSettings);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(repeat->bits(1).substr(22, 2), "01");

    std::vector<std::string> tick;
    for (int ticks = 0; ticks < 2;) {
        const auto c = rm->readCodogram();
        ASSERT_TRUE(c);
        tick.push_back(rm::DescribeCodogram(*c).toStdString());
        if (GetKind(*c) != kEndOfCycle) continue;
        ASSERT_EQ(tick.size(), 7u);
        EXPECT_EQ(tick[0], "text (kind 4): type 11 to RM 1: \"          \"");
        EXPECT_EQ(tick[1], "text (kind 4): type 12 to RM 1: \"ABCDEFGH  \"");
        EXPECT_EQ(tick[3], "text (kind 4): type 14 to RM 1: connected RMs: 1");
        EXPECT_EQ(tick[4].rfind("text (kind 4): type 15 to RM 1: KR running for 0:00:", 0), 0u)
            << tick[4];
        EXPECT_EQ(tick[5], "mode-3 marker (kind 10)");
        tick.clear();
        ++ticks;
    }
}

TEST_F(EndToEndTest, MapGoesToTheRmChosenByCommand8) {
    Codogram mapRecord;
    SetKind(mapRecord, kLine);
    {
        std::lock_guard lock(state().map.mutex);
        state().map.items.push_back(mapRecord);
    }
    auto chooser = registered(1);
    auto three = registered(3);
    three->sendCodogram(Settings("mode=0"));
    const auto beforeChoice = Collect(*three, 250);
    EXPECT_TRUE(std::none_of(beforeChoice.begin(), beforeChoice.end(),
                             [](const Codogram& c) { return GetKind(c) == kLine; }));

    chooser->sendCodogram(Command("map-choose", "rm=3"));
    EXPECT_EQ(NextAnswer(*chooser), kCarriedOut);
    EXPECT_EQ(state().mapRm.load(), 3);
    ASSERT_TRUE(ReadKind(*three, kLine));
    ASSERT_TRUE(ReadKind(*three, kLine));  // again on the next tick

    chooser->sendCodogram(Command("map-clear"));
    EXPECT_EQ(NextAnswer(*chooser), kCarriedOut);
    EXPECT_EQ(state().mapRm.load(), -1);
}

TEST_F(EndToEndTest, StationStateSwitchesAnotherRmOffAndOnWhileItStaysConnected) {
    auto one = registered(1);
    auto two = registered(2);
    two->sendCodogram(Settings("mode=1"));
    ASSERT_TRUE(ReadKind(*two, kEndOfCycle));

    one->sendCodogram(Command("station-state", "kind=3 n=2 state=0"));
    EXPECT_EQ(NextAnswer(*one), kCarriedOut);
    EXPECT_EQ(rm::QuerySys(kHost, server_->sysPort()), QByteArray("\x01\x00\x00\x00\x00", 5));
    Collect(*two, 150);  // what the last ticks before the switch sent
    EXPECT_TRUE(two->staysSilent(300));
    EXPECT_TRUE(two->isConnected());

    one->sendCodogram(Command("station-state", "kind=3 n=4 state=0"));  // RM 4 is not there
    EXPECT_EQ(NextAnswer(*one), kRefused);
    one->sendCodogram(Command("station-state", "kind=3 n=2 state=1"));
    EXPECT_EQ(NextAnswer(*one), kCarriedOut);
    EXPECT_TRUE(ReadKind(*two, kEndOfCycle));
}

// An RM that switches itself inactive hears nothing more while its connection stays open,
// and can switch itself on again; then its answers arrive and it ticks again.
TEST_F(EndToEndTest, StationStateSwitchesTheSendingRmOffAndBackOn) {
    auto two = registered(2);
    two->sendCodogram(Settings("mode=1"));
    ASSERT_TRUE(ReadKind(*two, kEndOfCycle));
    two->sendCodogram(Command("station-state", "kind=3 n=2 state=0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().stations.rmConnected(2); }, 3000));
    Collect(*two, 150);  // what its last tick sent
    EXPECT_TRUE(two->staysSilent(300));
    EXPECT_EQ(rm::QuerySys(kHost, server_->sysPort()), QByteArray(5, '\0'));

    two->sendCodogram(Command("station-state", "kind=3 n=2 state=1"));
    EXPECT_EQ(NextAnswer(*two), kCarriedOut);  // switched off
    EXPECT_EQ(NextAnswer(*two), kCarriedOut);  // switched on
    EXPECT_TRUE(ReadKind(*two, kEndOfCycle));
    EXPECT_EQ(rm::QuerySys(kHost, server_->sysPort()), QByteArray("\x00\x01\x00\x00\x00", 5));
}

TEST_F(EndToEndTest, ZoneOutlineArrivesWhenDrawnAndWhenDeleted) {
    auto rm = registered(1);
    rm->sendCodogram(Command("zone-start", "az=350 d=100"));
    rm->sendCodogram(Command("zone-end", "az=10 d=200"));
    rm::BlockPrinter printer;
    QStringList lines;
    while (lines.size() < 4) {
        const auto payload = rm->readBlock();
        ASSERT_TRUE(payload) << lines.join(u'\n').toStdString();
        if (!rm::IsRepeatedEveryTick(*payload)) lines << printer.take(*payload);
    }
    EXPECT_EQ(lines, QStringList({
                         "point (kind 3): answer \"carried out\" (0x17) at az 350.0, d 100.0",
                         "zone display marker (kind 11): the zone outline follows",
                         "zone segment (kinds 12, 13): from az 80.0, d 100.0 to az 100.0, d 200.0",
                         "point (kind 3): answer \"carried out\" (0x17) at az 10.0, d 200.0",
                     }));

    rm->sendCodogram(Command("zone-delete", "az=0 d=150"));
    const auto marker = ReadUntil(*rm, [](const Codogram& c) {
        return GetKind(c) == kZoneDisplay || GetKind(c) == kZoneStart;
    });
    ASSERT_TRUE(marker);
    EXPECT_EQ(GetKind(*marker), kZoneDisplay);
    EXPECT_EQ(NextAnswer(*rm), kCarriedOut);
    rm->sendCodogram(Command("zone-delete", "az=0 d=150"));
    EXPECT_EQ(NextAnswer(*rm), kRefused);
}

// The beam makes an echo when it is 60 to 30 degrees short of a target in a zone (beam
// offset 330 to 300) and shows echoes from offset 30 down to 0, 270 degrees of sweep (7.5 s)
// later. Turning the RM's azimuth offset between the two keeps the test short.
TEST_F(EndToEndTest, EchoAppearsWhenTheSweepPassesATargetInAZone) {
    auto rm = registered(1);
    rm->sendCodogram(Settings("mode=1 c=3"));
    rm->sendCodogram(Command("zone-start", "az=0 d=0"));  // equal azimuths: the whole circle
    rm->sendCodogram(Command("zone-end", "az=0 d=1000"));
    rm->sendCodogram(Command("target-new", "n=3 az=100 d=500"));
    rm->sendCodogram(Command("target-confirm"));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(NextAnswer(*rm), kCarriedOut) << "command " << i;

    aimSweep(*rm, 100, 333);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test::Echoes(state()).empty(); }, 3000));
    aimSweep(*rm, 100, 32);
    const auto echo = ReadUntil(*rm, IsEcho);
    ASSERT_TRUE(echo);
    EXPECT_EQ(rm::DescribeCodogram(*echo),
              "point (kind 3): echo at az 100.0, d 500.0, age text 0x62 (age below 4)");
}

TEST_F(EndToEndTest, FiveRmsTickAtOnceEachInItsOwnMode) {
    {
        std::lock_guard lock(state().test.mutex);
        state().test.items.push_back(MakeMarkerCodogram(kZoneDisplay, 0));
    }
    std::vector<std::unique_ptr<RmClient>> rms;
    const char* const modes[] = {"mode=0", "mode=1", "mode=3", "mode=4", nullptr};
    for (int rm = 1; rm <= 5; ++rm) {
        rms.push_back(registered(rm));
        if (modes[rm - 1]) rms.back()->sendCodogram(Settings(modes[rm - 1]));
    }
    EXPECT_EQ(rm::QuerySys(kHost, server_->sysPort()), QByteArray(5, '\x01'));

    // Kinds each mode sends on every tick (kind 11 stands for the test codogram of mode 4).
    const std::set<int> expected[] = {
        {kText, kEndOfCycle},
        {kEndOfCycle},
        {kText, kMode3Marker, kEndOfCycle, kSettings},
        {kText, kMode4Marker, kZoneDisplay, kEndOfCycle, kSettings},
    };
    for (int rm = 1; rm <= 4; ++rm) {
        std::set<int> kinds;
        int ticks = 0;
        for (const Codogram& c : Collect(*rms[rm - 1], 300)) {
            kinds.insert(GetKind(c));
            ticks += GetKind(c) == kEndOfCycle;
            if (GetKind(c) == kText) {
                EXPECT_TRUE(c.isSet(0, 4 + rm)) << "text for RM " << rm;
            }
        }
        EXPECT_EQ(kinds, expected[rm - 1]) << "RM " << rm;
        EXPECT_GE(ticks, 2) << "RM " << rm;
    }
    EXPECT_TRUE(rms[4]->staysSilent(200));  // mode 5: nothing
}

}  // namespace
}  // namespace kr
