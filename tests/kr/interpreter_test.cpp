/*
 * Tests the interpreter that turns an RM's settings and command codograms into changes to its
 * session and to the ServerState's shared model. Each test builds codograms from name=value
 * arguments through the command builder, passes them to an Rm's interpret, and inspects the
 * session, the model and the codograms drained from the server. A command's answer is the first
 * point character of the last drained codogram, which is kCarriedOut or kRefused. Some steps
 * depend on the order of calls: target-new opens composing, which target-confirm closes, and moves
 * or deletions only show after MaintainTargets. The last two tests run random codograms and five
 * concurrent RMs to check bounds and threading.
 */
#include "kr/model/interpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "kr/model/zones.h"
#include "model_fixture.h"
#include "rm/command_builder.h"
#include "wire/fields.h"
#include "wire/point_texts.h"

namespace kr {
namespace {

using test::Drain;
using test::Rm;
using test::ScratchDir;

// A builder error fails the test with the builder's message, but an empty Codogram is still
// returned so that the test keeps running. The helper below does the same for commands.
Codogram settings(const QStringList& args) {
    QString error;
    const auto c = SettingsFromArgs(args, &error);
    EXPECT_TRUE(c) << error.toStdString();
    return c.value_or(Codogram{});
}

Codogram command(const QString& name, const QStringList& args = {}) {
    QString error;
    const auto c = CommandFromArgs(name, args, &error);
    EXPECT_TRUE(c) << name.toStdString() << ": " << error.toStdString();
    return c.value_or(Codogram{});
}

// Members are built in the order declared: the scratch directory first, then the server, then RM 1
// bound to it.
struct InterpreterTest : ::testing::Test {
    ScratchDir dir;
    ServerState server;
    Rm rm{server, 1};

    // Sends a command and returns its answer character (0 when there is none).
    int answer(const QString& name, const QStringList& args = {}) {
        // Everything the command produced is drained. The answer is taken only when the last
        // codogram is a point one, and it must be addressed to this RM. Commands whose answer
        // repeats the codogram give 0.
        rm.interpret(command(name, args));
        const auto out = Drain(server);
        if (out.empty() || GetKind(out.back()) != kPoint) return 0;
        EXPECT_EQ(out.back().rm, rm.session.rmNumber);
        return ReadPointChars(out.back())[0];
    }
    // The settings reply is drained here so that the next answer() sees only its own output.
    void setOptionC(int c, int group = 1) {
        rm.interpret(settings({"c=" + QString::number(c), "group=" + QString::number(group)}));
        Drain(server);
    }
};

// The test expects station 3 to take angleOffset 30 from the stations.txt line. The SYNC line has
// five fields: field 1 minus 10 must equal the clock angle at syncClockMs, and field 4 must equal
// that angle plus 40.
TEST_F(InterpreterTest, SettingsSetTheSessionSendSyncAndAnswerInMode3) {
    dir.write("stations.txt", {"10 20 30 40"});
    rm.session.rmNumber = 3;
    rm.interpret(settings({"mode=3", "a=2", "b=2", "c=1", "group=5", "station=3"}));
    EXPECT_EQ(rm.session.mode, 3);
    EXPECT_EQ(rm.session.optionA, 2);
    EXPECT_EQ(rm.session.optionB, 2);
    EXPECT_EQ(rm.session.optionC, 1);
    EXPECT_EQ(rm.session.targetGroup, 5);
    EXPECT_EQ(rm.session.angleOffset, 30);
    ASSERT_EQ(rm.sent.size(), 1u);
    const QList<QByteArray> sync = rm.sent[0].split(' ');
    ASSERT_EQ(sync.size(), 5);
    EXPECT_EQ(sync[0], "SYNC");
    const int a = sync[1].toInt() - 10;
    EXPECT_EQ(a, ClockAngle(rm.session.syncClockMs));
    EXPECT_EQ(sync[4].toInt(), a + 40);
    const auto out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(GetKind(out[0]), kSettings);
    EXPECT_EQ(out[0].bits(1).substr(22, 2), "01");
}

// In mode 4 the settings codogram comes back unchanged to the sender. A zone-start naming mode 3
// is answered the same way; it only switches the session to mode 3 and sets no zone start.
TEST_F(InterpreterTest, ModeAnswersRepeatTheCodogramAndCarryNothingOut) {
    const Codogram s = settings(
        {"mode=4", "a=3", "b=1", "c=2", "group=4", "station=5", "scale=800", "sector=22.5"});
    rm.interpret(s);
    auto out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].words, s.words) << out[0].bits(0) << " " << out[0].bits(3);
    EXPECT_EQ(out[0].rm, 1);  // back to the sender, whatever station it names

    const Codogram c = command("zone-start", {"az=10", "d=100", "mode=3", "rm=4", "n=123456"});
    rm.interpret(c);
    out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].words, c.words);
    EXPECT_EQ(out[0].rm, 1);
    EXPECT_EQ(rm.session.mode, 3);
    EXPECT_FALSE(server.model->edit.startSet);
}

// Choosing the map RM sets server.mapRm to 3 and leaves the session mode at 0. Clearing it returns
// mapRm to -1.
TEST_F(InterpreterTest, MapRmChosenAndCleared) {
    EXPECT_EQ(answer("map-choose", {"rm=3"}), kCarriedOut);
    EXPECT_EQ(server.mapRm.load(), 3);
    EXPECT_EQ(rm.session.mode, 0);
    EXPECT_EQ(answer("map-clear", {"rm=3"}), kCarriedOut);
    EXPECT_EQ(server.mapRm.load(), -1);
}

// RM 2 is registered as present, so station-state can switch it off and on. An RM number or kind
// that was never registered is refused.
TEST_F(InterpreterTest, StationStateSwitchesAnotherRm) {
    auto presence = std::make_shared<RmPresence>();
    presence->setState(1);
    server.stations.registerStation(kRmKind, 2, presence);
    EXPECT_TRUE(server.stations.rmConnected(2));
    EXPECT_EQ(answer("station-state", {"kind=3", "n=2", "state=0"}), kCarriedOut);
    EXPECT_FALSE(server.stations.rmConnected(2));
    EXPECT_EQ(answer("station-state", {"kind=3", "n=2", "state=1"}), kCarriedOut);
    EXPECT_TRUE(server.stations.rmConnected(2));
    EXPECT_EQ(answer("station-state", {"kind=3", "n=4", "state=0"}), kRefused);  // not present
    EXPECT_EQ(answer("station-state", {"kind=6", "n=1", "state=0"}), kRefused);  // never present

    // With the flag in word 0, bit 16, cleared, the command carries neither state and is refused.
    CommandFields neither = DecodeCommand(command("station-state", {"kind=3", "n=2"}));
    neither.setFlag(0, 16, false);
    rm.interpret(EncodeCommand(neither));
    EXPECT_EQ(ReadPointChars(Drain(server).back())[0], kRefused);
}

// A second zone-start replaces the pending start, so the zone runs from 350/100. zone-end emits
// three display codograms and then the answer. The test expects word 2, bits 9-20, of the second
// display codogram to hold 80 degrees in kAzimuthStep units, rounded half away from zero. Another
// zone-end moves the zone's end. zone-delete inside the zone removes it with one display codogram
// plus the answer. After that a zone-end is refused, because the marks were cleared.
TEST_F(InterpreterTest, ZoneDrawingMovingAndDeleting) {
    EXPECT_EQ(answer("zone-start", {"az=300", "d=50"}), kCarriedOut);
    EXPECT_EQ(answer("zone-start", {"az=350", "d=100"}), kCarriedOut);  // replaces the first
    rm.interpret(command("zone-end", {"az=10", "d=200"}));
    auto out = Drain(server);
    ASSERT_EQ(out.size(), 4u);  // display (11, 12, 13), then the answer
    EXPECT_EQ(GetKind(out[0]), kZoneDisplay);
    EXPECT_EQ(ReadField(out[1], 2, 9, 20), RoundHalfAway(80 / kAzimuthStep));
    ASSERT_EQ(rm.session.zones.size(), 1u);
    EXPECT_NEAR(rm.session.zones[0].a1, 350, 0.1);
    EXPECT_NEAR(rm.session.zones[0].d1, 100, 0.1);

    EXPECT_EQ(answer("zone-end", {"az=20", "d=250"}), kCarriedOut);  // moves the end
    EXPECT_NEAR(rm.session.zones[0].a2, 20, 0.1);
    EXPECT_NEAR(rm.session.zones[0].d2, 250, 0.1);

    EXPECT_EQ(answer("zone-delete", {"az=90", "d=150"}), kRefused);  // outside
    rm.interpret(command("zone-delete", {"az=0", "d=150"}));
    out = Drain(server);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(GetKind(out[0]), kZoneDisplay);
    EXPECT_TRUE(rm.session.zones.empty());
    EXPECT_EQ(answer("zone-end", {"az=20", "d=250"}), kRefused);  // marks cleared
}

// The zone lands in the session that ends it. Only RM 1's own point answer goes back to RM 1;
// every other codogram goes to RM 2.
TEST_F(InterpreterTest, ZoneEndOfAnotherRmsStartGoesToTheEndingSession) {
    Rm other(server, 2);
    rm.interpret(command("zone-start", {"az=10", "d=10"}));
    other.interpret(command("zone-end", {"az=20", "d=20"}));
    EXPECT_TRUE(rm.session.zones.empty());
    EXPECT_EQ(other.session.zones.size(), 1u);
    for (const auto& c : Drain(server)) EXPECT_EQ(c.rm, GetKind(c) == kPoint && c.rm == 1 ? 1 : 2);
}

// pinnedSeconds fixes the model clock, so movement is predictable. Number 16 is refused, and a
// second target-new is refused while composing is open. Of the two speeds, the later one (2000) is
// the one kept. The target only appears in the model after target-confirm, owned by RM 1.
TEST_F(InterpreterTest, TargetComposedMovedAndDeleted) {
    dir.enableMaintenance();
    server.model->pinnedSeconds = 500;
    setOptionC(3, 1);
    EXPECT_EQ(answer("target-new", {"n=16", "az=45", "d=300"}), kRefused);
    EXPECT_EQ(answer("target-new", {"n=5", "az=45", "d=300", "marked=1"}), kCarriedOut);
    EXPECT_EQ(answer("target-new", {"n=6", "az=45", "d=300"}), kRefused);  // composing is open
    EXPECT_EQ(answer("target-course", {"level=120", "course=90"}), kCarriedOut);
    EXPECT_EQ(answer("target-speed", {"speed=1000"}), kCarriedOut);
    EXPECT_EQ(answer("target-speed", {"speed=2000", "n=0"}), kCarriedOut);
    EXPECT_EQ(answer("target-class", {"class=2", "kind=3"}), kCarriedOut);
    EXPECT_TRUE(server.model->edit.composing);
    EXPECT_FALSE(FindTarget(server, 5));
    EXPECT_EQ(answer("target-confirm"), kCarriedOut);
    EXPECT_FALSE(server.model->edit.composing);

    const auto t = FindTarget(server, 5);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->owner, 1);
    EXPECT_EQ(t->level, 120);
    EXPECT_EQ(t->course, 90);
    EXPECT_EQ(t->speed, 2000);
    EXPECT_DOUBLE_EQ(t->speedClass, 3.2);
    EXPECT_TRUE(t->marked);

    MaintainTargets(rm.ctx);
    auto out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(GetKind(out[0]), kTargetNew);
    EXPECT_EQ(ReadField(out[0], 0, 20, 23), 5u);
    EXPECT_EQ(ReadField(out[0], 3, 8, 10), 2u);
    EXPECT_EQ(ReadField(out[0], 2, 0, 2), 3u);
    EXPECT_EQ(out[0].at(0, 0), '1');

    // The positions are compared in Cartesian coordinates. Ten seconds at course 90 must move the
    // target 20 units along +y, with x unchanged.
    const CartesianPosition start{PolarX(t->azimuth, t->distance), PolarY(t->azimuth, t->distance)};
    server.model->pinnedSeconds = 510;  // 20 units along course 90
    MaintainTargets(rm.ctx);
    out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    const auto moved = FindTarget(server, 5);
    EXPECT_NEAR(PolarX(moved->azimuth, moved->distance), start.x, 1e-6);
    EXPECT_NEAR(PolarY(moved->azimuth, moved->distance), start.y + 20, 1e-6);

    // After the delete, maintenance emits one codogram, whose polar distance the test expects to
    // be 666. The target list is then empty, so a second delete is refused.
    EXPECT_EQ(answer("target-delete", {"n=5"}), kCarriedOut);
    MaintainTargets(rm.ctx);
    out = Drain(server);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(ReadPolar(out[0]).distance, 666, 0.1);
    EXPECT_TRUE(test::Targets(server).empty());
    EXPECT_EQ(answer("target-delete", {"n=5"}), kRefused);
}

// Editing a number that does not exist is refused. A course with its level digit forced to 4
// (level 400) is refused and leaves the edit pending. A valid speed then ends the edit and
// recreates target 9 with speed 500 at its old distance.
TEST_F(InterpreterTest, EditingATargetRecreatesItWithTheNewParameter) {
    setOptionC(3, 2);
    answer("target-new", {"n=9", "az=10", "d=100"});
    answer("target-confirm");
    EXPECT_EQ(answer("target-edit", {"n=8"}), kRefused);
    EXPECT_EQ(answer("target-edit", {"n=9"}), kCarriedOut);
    EXPECT_TRUE(server.model->edit.editPending);
    CommandFields tooHigh = DecodeCommand(command("target-course", {"level=300", "course=10"}));
    tooHigh.digits[2] = 4;  // level 400
    rm.interpret(EncodeCommand(tooHigh));
    EXPECT_EQ(ReadPointChars(Drain(server).back())[0], kRefused);
    EXPECT_TRUE(server.model->edit.editPending);
    EXPECT_EQ(answer("target-speed", {"speed=500"}), kCarriedOut);
    EXPECT_FALSE(server.model->edit.editPending);
    EXPECT_EQ(FindTarget(server, 9)->speed, 500);
    EXPECT_NEAR(FindTarget(server, 9)->distance, 100, 0.1);
}

// With option c set to 1, target-new is refused and composing is never opened.
TEST_F(InterpreterTest, TargetCommandsNeedOptionC3) {
    setOptionC(1);
    EXPECT_EQ(answer("target-new", {"n=5", "az=45", "d=300"}), kRefused);
    EXPECT_FALSE(server.model->edit.composing);
}

// An echo 5 units from another is refused as too near. echo-move moves the last echo made, but not
// for an RM that does not own it. echo-pick with nothing near is refused. Picking the echo and
// then a new spot moves the echo there and resets its age for RM 1's slot.
TEST_F(InterpreterTest, EchoEditing) {
    setOptionC(0);
    EXPECT_EQ(answer("echo-new", {"az=0", "d=300"}), kCarriedOut);
    EXPECT_EQ(answer("echo-new", {"az=0", "d=305"}), kRefused);  // one is near
    EXPECT_EQ(answer("echo-move", {"az=0", "d=305"}), kCarriedOut);
    EXPECT_NEAR(test::Echoes(server).at(0).distance, 305, 0.1);
    EXPECT_EQ(answer("echo-move", {"az=90", "d=500"}), kCarriedOut);  // the last echo made
    EXPECT_NEAR(test::Echoes(server).at(0).azimuth, 90, 0.1);

    Rm other(server, 2);
    other.session.optionC = 0;
    other.interpret(command("echo-move", {"az=90", "d=500"}));
    EXPECT_EQ(ReadPointChars(Drain(server).back())[0], kRefused);  // not its echo

    EXPECT_EQ(answer("echo-pick", {"az=180", "d=10"}), kRefused);  // nothing there
    EXPECT_EQ(answer("echo-pick", {"az=90", "d=500"}), kCarriedOut);
    EXPECT_EQ(answer("echo-pick", {"az=180", "d=700"}), kCarriedOut);
    EXPECT_NEAR(test::Echoes(server).at(0).distance, 700, 0.1);
    EXPECT_EQ(test::Echoes(server).at(0).age(RmSlot(1)), 0);

    {
        // The echo list is shared model state, so it is changed only under its mutex.
        std::lock_guard lock(server.model->echoesMutex);
        server.model->echoes.push_back(MakeEcho(1000, 270, 100, 0));
    }
    // Claiming the added echo gives it owner 1, so a second claim is refused. echo-touch is
    // carried out even far from any echo.
    EXPECT_EQ(answer("echo-claim", {"az=270", "d=101"}), kCarriedOut);
    EXPECT_EQ(test::Echoes(server).at(1).owner, 1);
    EXPECT_EQ(answer("echo-claim", {"az=270", "d=101"}), kRefused);  // owned now
    EXPECT_EQ(answer("echo-touch", {"az=1", "d=1"}), kCarriedOut);
}

// The picked echo vanishes from the list. The next pick and move must then be refused rather than
// act on the forgotten echo.
TEST_F(InterpreterTest, APickedEchoThatAgedOutIsForgotten) {
    setOptionC(0);
    answer("echo-new", {"az=100", "d=300"});
    EXPECT_EQ(answer("echo-pick", {"az=100", "d=300"}), kCarriedOut);
    {
        std::lock_guard lock(server.model->echoesMutex);
        server.model->echoes.clear();
    }
    EXPECT_EQ(answer("echo-pick", {"az=0", "d=50"}), kRefused);  // no crash, nothing to move
    EXPECT_EQ(answer("echo-move", {"az=0", "d=50"}), kRefused);
}

// The three inputs are a non-bit character in word 2, a NUL in word 1, and a codogram of another
// kind. None of them may produce output or change mapRm.
TEST_F(InterpreterTest, MalformedAndOtherKindsAreDropped) {
    Codogram bad = command("map-choose", {"rm=3"});
    bad.at(2, 5) = '2';
    rm.interpret(bad);
    Codogram shortWord = command("map-choose", {"rm=3"});
    shortWord.at(1, 23) = '\0';
    rm.interpret(shortWord);
    rm.interpret(MakePointCodogram(1, 1, {}, 1, 0, false, false, kPolarForm));
    EXPECT_TRUE(Drain(server).empty());
    EXPECT_EQ(server.mapRm.load(), -1);
}

// Unknown names, keys and values are rejected with messages naming them. target-params builds the
// same codogram as target-speed. A six-digit target number survives encoding and decoding.
TEST(CommandBuilder, RejectsBadNamesKeysAndValues) {
    QString error;
    EXPECT_FALSE(CommandFromArgs("fly", {}, &error));
    EXPECT_TRUE(error.contains("fly"));
    EXPECT_FALSE(CommandFromArgs("zone-start", {"az"}, &error));
    EXPECT_FALSE(CommandFromArgs("zone-start", {"colour=3"}, &error));
    EXPECT_TRUE(error.contains("colour"));
    EXPECT_FALSE(CommandFromArgs("target-speed", {"speed=5000"}, &error));
    EXPECT_FALSE(CommandFromArgs("zone-start", {"mode=2"}, &error));
    EXPECT_FALSE(CommandFromArgs("zone-start", {"d=1e300"}, &error));
    EXPECT_FALSE(SettingsFromArgs({"mode=2"}, &error));
    EXPECT_FALSE(SettingsFromArgs({"group=1.5"}, &error));
    EXPECT_EQ(CommandFromArgs("target-params", {"speed=100"}),
              CommandFromArgs("target-speed", {"speed=100"}));
    EXPECT_EQ(NamedCommands().size(), 19u);
    const CommandFields f = DecodeCommand(*CommandFromArgs("target-new", {"n=123456"}));
    EXPECT_EQ(f.number(), 123456);
}

// Random well-formed and malformed codograms never crash the interpreter, and the lists it
// grows stay bounded.
TEST(InterpreterFuzz, RandomCodograms) {
    // The fixed seed makes any failing run repeat exactly.
    ScratchDir dir;
    ServerState server;
    Rm rm(server, 3);
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i) {
        Codogram c;
        for (auto& word : c.words) {
            for (int ch = 0; ch < kWordBits; ++ch) word[ch] = (random() & 1) ? '1' : '0';
        }
        // Picks 0-1 give settings and 2-7 give commands; picks 0-5 also get one of three values in
        // word 0, bits 1-4. Pick 8 leaves the bits random. Pick 9 puts a random byte into one
        // character of a word.
        const unsigned pick = random() % 10;
        if (pick < 8) SetKind(c, pick < 2 ? kSettings : kCommand);
        if (pick < 6) WriteField(c, 0, 1, 4, std::array{4, 7, 8}[random() % 3]);
        if (pick == 9) c.words[random() % 4][random() % kWordField] = static_cast<char>(random());
        rm.interpret(c);
        // The sweep angle ranges from -180 to 539, so it also covers values outside 0-360.
        RunSweep(rm.ctx, static_cast<int>(random() % 720) - 180);
        Drain(server);
    }
    EXPECT_LE(rm.session.zones.size(), kMaxZones);
    EXPECT_LE(test::Echoes(server).size(), kMaxEchoes);
    EXPECT_LE(test::Targets(server).size(), kMaxTargets);
}

// Five RMs send commands at once while ticking; nothing deadlocks or races (this also runs
// under ThreadSanitizer).
TEST(InterpreterThreads, FiveRmsAtOnce) {
    ScratchDir dir;
    dir.enableMaintenance();
    ServerState server;
    std::vector<std::thread> threads;
    // Odd-numbered RMs get option c 3 and can edit targets, while even ones get 0 and can edit
    // echoes. Each RM works in its own 60-degree sector.
    for (int n = 1; n <= 5; ++n) {
        threads.emplace_back([&server, n] {
            Rm rm(server, n);
            rm.interpret(settings({"c=" + QString::number(n % 2 ? 3 : 0), "group=1"}));
            const QString az = "az=" + QString::number(n * 60);
            for (int i = 0; i < 60; ++i) {
                rm.interpret(command("zone-start", {az, "d=100"}));
                rm.interpret(command("zone-end", {"az=" + QString::number(n * 60 + 30), "d=400"}));
                rm.interpret(command("target-new", {"n=" + QString::number(n), az, "d=200"}));
                rm.interpret(command("target-speed", {"speed=900"}));
                rm.interpret(command("target-confirm"));
                rm.interpret(command("echo-new", {az, "d=" + QString::number(50 + i * 20)}));
                rm.interpret(command("echo-pick", {az, "d=50"}));
                rm.interpret(command("target-delete", {"n=" + QString::number(n)}));
                MaintainTargets(rm.ctx);
                RunSweep(rm.ctx, (i * 37 + n * 11) % 360);
                // The output is drained only at i = 0, 20 and 40, so iterations 41-59 leave output
                // for the final check.
                if (i % 20 == 0) Drain(server);
            }
        });
    }
    // All threads are joined before the final drain, so no RM is still writing.
    for (auto& t : threads) t.join();
    EXPECT_FALSE(Drain(server).empty());
}

}  // namespace
}  // namespace kr
