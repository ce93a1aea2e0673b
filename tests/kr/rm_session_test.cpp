// The session protocol without sockets: what a session sends for what it receives, its tick
// by mode, and its clean-up.
#include "kr/net/rm_session.h"

#include <gtest/gtest.h>

#include <QThread>

#include "kr/model/interpreter.h"
#include "model_fixture.h"
#include "rm/codogram_args.h"
#include "wire/fields.h"
#include "wire/point_texts.h"
#include "wire/protocol.h"

namespace kr {
namespace {

class Peer {
public:
    explicit Peer(ServerState& server, SessionLimits limits = {})
        : session(server,
                  RmSession::Io{[this](const QByteArray& bytes) {
                                    wire.append(bytes);
                                    return acceptWrites;
                                },
                                [this](bool error, const QString&) { errors += error; }, "test"},
                  limits) {}

    // The payloads written since the last call.
    std::vector<QByteArray> sent() {
        BlockFramer framer(1 << 20);
        framer.feed(wire);
        wire.clear();
        std::vector<QByteArray> payloads;
        while (framer.hasPayload()) payloads.push_back(framer.takePayload());
        return payloads;
    }
    std::vector<Codogram> sentCodograms() {
        std::vector<Codogram> codograms;
        for (const QByteArray& p : sent()) {
            if (auto c = DecodeCodogramPayload(p, kKrDirection)) codograms.push_back(*c);
        }
        return codograms;
    }
    void registerAs(int rm) {
        session.start();
        session.receive(EncodeBlock(MakeRmHello(rm)));
        sent();
    }
    void setMode(int mode) {
        std::lock_guard lock(session.lock());
        session.settings().mode = mode;
    }
    void tick() { session.tick(); }

    QByteArray wire;
    bool acceptWrites = true;
    int errors = 0;
    RmSession session;
};

SessionLimits FastTicks() {
    SessionLimits limits;
    limits.tickIntervalMs = 0;
    return limits;
}

// An RM's codogram block as rm-sim builds it.
QByteArray FromRm(const QString& name, const QString& keys) {
    QString error;
    const QStringList list = keys.split(u' ', Qt::SkipEmptyParts);
    const Codogram c = name == QLatin1String("settings") ? rm::BuildSettings(list, &error)
                                                         : rm::BuildCommand(name, list, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return EncodeCodogramBlock(c, kRmDirection);
}

bool IsAnswer(const Codogram& c, uint8_t answer) {
    return GetKind(c) == kPoint && ReadPointChars(c)[0] == answer;
}

std::vector<int> Kinds(const std::vector<Codogram>& codograms) {
    std::vector<int> kinds;
    for (const Codogram& c : codograms) kinds.push_back(GetKind(c));
    return kinds;
}

TEST(RmSessionTest, HelloOnceThenRegistration) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.session.start();
    peer.session.start();
    auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], QByteArray(kKrHello, 25));

    peer.session.receive(EncodeBlock(MakeRmHello(3)));
    EXPECT_TRUE(peer.session.registered());
    EXPECT_EQ(peer.session.rmNumber(), 3);
    EXPECT_TRUE(server.stations.rmConnected(3));
    EXPECT_TRUE(peer.sent().empty());  // registration is not answered
}

TEST(RmSessionTest, TakenOrOutOfRangeNumbersStaySilentAndUnregistered) {
    ServerState server;
    Peer first(server, FastTicks()), second(server, FastTicks());
    first.registerAs(3);
    second.session.start();
    second.sent();
    for (int rm : {3, 7, 0}) {
        second.session.receive(EncodeBlock(MakeRmHello(rm)));
        EXPECT_FALSE(second.session.registered()) << rm;
        EXPECT_FALSE(second.session.wantsClose()) << rm;
        EXPECT_TRUE(second.sent().empty()) << rm;
    }
    // A refused session ending must not take RM 3 away from its real owner.
    second.session.finish();
    EXPECT_TRUE(server.stations.rmConnected(3));
    // Its next block is again a hello.
    second.session.receive(EncodeBlock(MakeRmHello(4)));
    EXPECT_TRUE(second.session.registered());
}

TEST(RmSessionTest, AnyOtherFirstBlockIsRejected) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.session.start();
    peer.sent();
    peer.session.receive(EncodeTextBlock("hello there"));
    const auto sent = peer.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], QByteArray(kRejection, 43));
    EXPECT_TRUE(peer.session.wantsClose());
    EXPECT_FALSE(peer.session.closeAtOnce());
}

TEST(RmSessionTest, CodogramsAreTaggedWithTheSenderAndOthersIgnored) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.registerAs(4);
    Codogram c;
    c.at(0, 3) = '1';
    // Keep-going, a codogram, an unknown text and a too short codogram in one piece.
    peer.session.receive(EncodeTextBlock(kKeepGoing) + EncodeCodogramBlock(c, kRmDirection) +
                         EncodeTextBlock("noise") +
                         EncodeBlock(EncodeCodogramPayload(c, kRmDirection).left(100)));
    ASSERT_EQ(server.incoming.items.size(), 1u);
    EXPECT_EQ(server.incoming.items[0].words, c.words);
    EXPECT_EQ(server.incoming.items[0].rm, 4);
    EXPECT_FALSE(peer.session.wantsClose());
}

TEST(RmSessionTest, ModeFiveSendsNoTextsButFlushesOnlyItsOwnRecords) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.registerAs(3);
    Codogram forThree, forFour;
    forThree.rm = 3;
    forThree.at(2, 2) = '1';
    forFour.rm = 4;
    server.outgoing.items = {forFour, forThree};
    peer.tick();
    const auto sent = peer.sentCodograms();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, forThree.words);
    ASSERT_EQ(server.outgoing.items.size(), 1u);  // RM 4's record waits for RM 4
    EXPECT_EQ(server.outgoing.items[0].rm, 4);
}

// Echoes of modes 3 and 4 are tagged with the station or RM number the RM wrote. Records that
// no RM can take, or too many for RMs that are not connected, must not pile up in the queue.
TEST(RmSessionTest, RecordsNoRmCanTakeAreDroppedAndWaitingOnesBounded) {
    ServerState server;
    SessionLimits limits = FastTicks();
    limits.maxWaitingOutgoing = 2;
    Peer peer(server, limits);
    peer.registerAs(3);
    const auto tagged = [](int rm, int mark) {
        Codogram c;
        c.rm = rm;
        WriteField(c, 3, 0, 23, mark);
        return c;
    };
    for (int rm : {0, 7, 13, -1}) server.outgoing.items.push_back(tagged(rm, 1));
    for (int mark = 1; mark <= 3; ++mark) server.outgoing.items.push_back(tagged(2, mark));
    server.outgoing.items.push_back(tagged(3, 9));
    peer.tick();
    const auto sent = peer.sentCodograms();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, tagged(3, 9).words);
    ASSERT_EQ(server.outgoing.items.size(), 2u);  // the newest two for RM 2 wait
    EXPECT_EQ(server.outgoing.items[0].words, tagged(2, 2).words);
    EXPECT_EQ(server.outgoing.items[1].words, tagged(2, 3).words);
}

TEST(RmSessionTest, TicksByMode) {
    struct Case {
        int mode;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {0, {4, 4, 4, 4, 4, 8}},       {1, {8}}, {3, {4, 4, 4, 4, 4, 10, 8}},
        {4, {1, 4, 4, 4, 4, 4, 9, 8}}, {5, {}},
    };
    for (const Case& c : cases) {
        ServerState server;
        server.test.items.push_back(MakeMarkerCodogram(kSettings, 2));
        Peer peer(server, FastTicks());
        peer.registerAs(2);
        peer.setMode(c.mode);
        peer.tick();
        // In mode 4 the test codograms go out at once, before the queue is flushed.
        EXPECT_EQ(Kinds(peer.sentCodograms()), c.kinds) << "mode " << c.mode;
        EXPECT_EQ(server.test.items.size(), 1u);
    }
}

TEST(RmSessionTest, MapGoesOnlyToTheMapRmInModeZero) {
    ServerState server;
    server.map.items.assign(3, MakeMarkerCodogram(kLine, 9));
    Peer mapRm(server, FastTicks()), other(server, FastTicks());
    mapRm.registerAs(1);
    other.registerAs(2);
    mapRm.setMode(0);
    other.setMode(0);
    server.mapRm = 1;
    mapRm.tick();
    other.tick();
    const auto mapKinds = Kinds(mapRm.sentCodograms());
    const auto otherKinds = Kinds(other.sentCodograms());
    EXPECT_EQ(std::count(mapKinds.begin(), mapKinds.end(), int(kLine)), 3);
    EXPECT_EQ(std::count(otherKinds.begin(), otherKinds.end(), int(kLine)), 0);
    EXPECT_EQ(server.map.items.size(), 3u);
}

TEST(RmSessionTest, UptimeTextAfter3725Seconds) {
    ServerState server;
    server.started = std::chrono::steady_clock::now() - std::chrono::seconds(3725);
    Peer peer(server, FastTicks());
    peer.registerAs(5);
    peer.setMode(3);
    peer.tick();
    const auto sent = peer.sentCodograms();
    ASSERT_GE(sent.size(), 5u);
    const Codogram& uptime = sent[4];
    EXPECT_EQ(ReadField(uptime, 0, 0, 4), 15u);
    const int slots[10][2] = {{1, 0}, {2, 0},  {3, 0}, {3, 8},  {3, 16},
                              {1, 8}, {1, 16}, {2, 8}, {2, 16}, {0, 16}};
    const uint32_t expected[10] = {10, 10, 10, 10, 10, 1, 10, 2, 10, 5};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ReadField(uptime, slots[i][0], slots[i][1], slots[i][1] + 7), expected[i]) << i;
    }
    EXPECT_TRUE(uptime.isSet(0, 9));  // addressed to RM 5
}

TEST(RmSessionTest, InactiveOrUnregisteredSessionsDoNotTick) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.session.start();
    peer.sent();
    Codogram forOne;
    forOne.rm = 1;
    server.outgoing.items.push_back(forOne);
    peer.tick();
    EXPECT_TRUE(peer.sent().empty());
    peer.session.receive(EncodeBlock(MakeRmHello(1)));
    server.stations.find(kRmKind, 1)->setState(0);
    peer.tick();
    EXPECT_TRUE(peer.sent().empty());
    server.stations.find(kRmKind, 1)->setState(1);
    peer.tick();
    EXPECT_EQ(peer.sentCodograms().size(), 1u);
}

TEST(RmSessionTest, TicksComeNoFasterThanThePeriod) {
    ServerState server;
    Peer peer(server);  // 100 ms period
    peer.registerAs(1);
    peer.setMode(1);
    QThread::msleep(100);
    peer.session.tick();
    peer.session.tick();  // too soon: skipped
    EXPECT_EQ(peer.sentCodograms().size(), 1u);
}

TEST(RmSessionTest, FinishDropsOnlyItsRmsRecordsAndWithdrawsIt) {
    ServerState server;
    Peer peer(server, FastTicks());
    peer.registerAs(2);
    Codogram two, three;
    two.rm = 2;
    three.rm = 3;
    server.incoming.items = {two, three};
    server.outgoing.items = {three, two, two};
    peer.session.finish();
    EXPECT_FALSE(server.stations.rmConnected(2));
    EXPECT_EQ(server.stations.find(kRmKind, 2), nullptr);
    ASSERT_EQ(server.incoming.items.size(), 1u);
    ASSERT_EQ(server.outgoing.items.size(), 1u);
    EXPECT_EQ(server.outgoing.items[0].rm, 3);
}

TEST(RmSessionTest, OversizedHeaderFloodAndStalledPeerCloseAtOnce) {
    {
        ServerState server;
        Peer peer(server, FastTicks());
        peer.registerAs(1);
        peer.session.receive(QByteArray("\xff\xff\xff\xff", 4));
        EXPECT_TRUE(peer.session.closeAtOnce());
        EXPECT_EQ(peer.errors, 1);
    }
    {
        SessionLimits limits = FastTicks();
        limits.maxPendingIncoming = 10;
        ServerState server;
        Peer peer(server, limits);
        peer.registerAs(1);
        QByteArray flood;
        for (int i = 0; i < 11; ++i) flood += EncodeCodogramBlock(Codogram(), kRmDirection);
        peer.session.receive(flood);
        EXPECT_TRUE(peer.session.closeAtOnce());
        EXPECT_LE(server.incoming.items.size(), 10u);
    }
    {
        ServerState server;
        Peer peer(server, FastTicks());
        peer.registerAs(1);
        peer.setMode(1);
        peer.acceptWrites = false;
        peer.tick();
        EXPECT_TRUE(peer.session.closeAtOnce());
    }
}

// An RM that switched itself inactive still has its codograms interpreted at its ticks, is
// sent nothing (no SYNC, texts, markers or answers), and can switch itself on again; then
// what it is owed arrives: the waiting answers and one fresh SYNC line.
TEST(RmSessionTest, InactiveRmIsSentNothingAndCanSwitchItselfBackOn) {
    test::ScratchDir dir;
    dir.write("stations.txt", {"0 90 180 270"});
    ServerState server;
    Peer peer(server, FastTicks());
    peer.registerAs(2);
    peer.session.receive(FromRm("settings", "mode=1"));
    peer.tick();
    peer.sent();

    peer.session.receive(FromRm("station-state", "kind=3 n=2 state=0 mode=1"));
    peer.tick();
    EXPECT_FALSE(server.stations.rmConnected(2));
    EXPECT_TRUE(server.stations.find(kRmKind, 2));  // still registered, connection open
    peer.session.receive(FromRm("settings", "mode=1 c=0"));
    peer.session.receive(FromRm("echo-touch", "mode=1"));  // carried out with option C 0
    peer.tick();
    EXPECT_TRUE(peer.sent().empty());
    {
        std::lock_guard lock(peer.session.lock());
        EXPECT_EQ(peer.session.settings().optionC, 0);  // applied while inactive
    }
    EXPECT_TRUE(server.incoming.items.empty());

    peer.session.receive(FromRm("station-state", "kind=3 n=2 state=1 mode=1"));
    peer.tick();
    EXPECT_TRUE(server.stations.rmConnected(2));
    const auto sent = peer.sent();
    int syncs = 0;
    std::vector<Codogram> codograms;
    for (const QByteArray& p : sent) {
        if (PayloadText(p).startsWith("SYNC ")) ++syncs;
        if (auto c = DecodeCodogramPayload(p, kKrDirection)) codograms.push_back(*c);
    }
    EXPECT_EQ(syncs, 1);
    // Three answers (switched off, touched, switched on), then the end of its tick.
    ASSERT_EQ(codograms.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsAnswer(codograms[i], kCarriedOut)) << i;
    EXPECT_EQ(GetKind(codograms.back()), kEndOfCycle);  // it ticks again
}

// Another RM can switch it back on too; while it is inactive, nothing kept for it grows
// without bound: its codograms are taken at every tick and its answers wait within the
// queue's bound for records of RMs that are not connected.
TEST(RmSessionTest, InactiveRmIsSwitchedOnByAnotherAndItsBacklogStaysBounded) {
    ServerState server;
    SessionLimits limits = FastTicks();
    limits.maxWaitingOutgoing = 20;
    limits.maxPendingIncoming = 50;
    Peer one(server, limits), two(server, limits);
    one.registerAs(1);
    two.registerAs(2);
    server.stations.find(kRmKind, 2)->setState(0);
    for (int round = 0; round < 100; ++round) {
        QByteArray burst;
        for (int i = 0; i < 40; ++i) burst += FromRm("echo-touch", "mode=1");
        two.session.receive(burst);
        two.tick();
        EXPECT_FALSE(two.session.wantsClose());
        EXPECT_LE(server.outgoing.items.size(), 20u);
    }
    EXPECT_TRUE(two.sent().empty());

    one.session.receive(FromRm("station-state", "kind=3 n=2 state=1 mode=1"));
    one.tick();
    EXPECT_TRUE(server.stations.rmConnected(2));
    two.tick();
    const auto answers = two.sentCodograms();
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                            [](const Codogram& c) { return IsAnswer(c, kRefused); }),
              20);  // the newest answers it was owed (option C 5: touching is refused)
}

// A tick runs no earlier than one period after the last that ran; one that comes early is
// skipped and tells the timer how long to wait, so no period is lost.
TEST(RmSessionTest, TickGateAndTheTimeToTheNextTick) {
    using namespace std::chrono_literals;
    ServerState server;
    Peer peer(server);  // 100 ms period
    peer.registerAs(1);
    peer.setMode(1);
    const auto t0 = RmSession::TickClock::now() + 1s;
    EXPECT_LE(peer.session.tick(t0), 100ms);
    EXPECT_EQ(peer.sentCodograms().size(), 1u);
    EXPECT_EQ(peer.session.tick(t0 + 99ms), 1ms);  // too soon: skipped
    EXPECT_EQ(peer.session.tick(t0 + 99ms + 500us), 1ms);
    EXPECT_TRUE(peer.sent().empty());
    peer.session.tick(t0 + 100ms);
    EXPECT_EQ(peer.sentCodograms().size(), 1u);
}

}  // namespace
}  // namespace kr
