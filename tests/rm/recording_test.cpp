// Recordings and their replay: entries come back as written, a damaged or cut-short file is
// read up to the damage and says where, the replay clock runs at its speed, a replayed scene
// (also after seeking back to a checkpoint) equals the one the blocks built as they came, and
// a session of rm-scope with a real KR, recorded and replayed, shows the same scene.
#include "rm/recording.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "kr/model_fixture.h"
#include "kr/net/kr_server.h"
#include "kr/server_fixture.h"
#include "rm/replay.h"
#include "rm/scope/scope_view.h"
#include "rm/scope/scope_window.h"
#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace rm {
namespace {

// The bytes of a codogram as a recorded block carries them.
QByteArray Payload(const kr::Codogram& c) {
    return kr::EncodeCodogramPayload(c);
}

// 40 s of an RM in mode 0: three map lines, a moving target, an echo and the tick texts on
// every tick, SYNC every second; KR goes away at 22 s and the link registers again at 25 s.
std::vector<RecordedEntry> Session() {
    // The session opens with the link registering at 5 ms, before any block arrives.
    std::vector<RecordedEntry> entries{{5, RecordedEntry::kRegistered, {}}};
    // One tick every 100 ms from 100 to 40000 ms, 400 ticks in all. Each tick ends with an
    // end-of-cycle marker.
    for (qint64 t = 100; t <= 40000; t += 100) {
        if (t == 22000)
            entries.push_back(
                {t, RecordedEntry::kLost, "KR at 127.0.0.1:2049 closed the connection"});
        // From 22000 to 24999 ms nothing is recorded, which is the lost link. At 25000 the
        // registration entry comes before that tick's blocks.
        if (t >= 22000 && t < 25000) continue;
        if (t == 25000) entries.push_back({t, RecordedEntry::kRegistered, {}});
        const auto block = [&](const QByteArray& payload) {
            entries.push_back({t, RecordedEntry::kBlock, payload});
        };
        // SYNC once a second; its first number is t / 100 mod 360, so it is 120 at t = 12000.
        if (t % 1000 == 0)
            block(kr::EncodeTextBlock(QByteArray("SYNC ") + QByteArray::number(t / 100 % 360) +
                                      " 0 0 0")
                      .mid(4));
        for (int i = 0; i < 3; ++i) {
            block(Payload(kr::MakeLineCodogram(i * 40, 300 + i * 100, 90, 200, 1, i, i == 0,
                                               kr::kPolarForm)));
        }
        kr::TargetFields target;
        target.number = 3;
        target.azimuth = 45;
        // The target moves outward by 1 per second of session time, so its position differs at
        // each checkpoint.
        target.distance = 400 + t / 1000.0;
        target.speedClass = 3.2;
        block(Payload(kr::MakeTargetCodogram(target, 1, false)));
        // The echo's azimuth steps by one degree per tick (t / 100 mod 360), so echoes age and new
        // ones appear throughout.
        block(Payload(
            kr::MakePointCodogram(t / 100 % 360, 700, {0x62}, 1, 0, false, false, kr::kPolarForm)));
        for (const kr::Codogram& c :
             kr::MakeTickTexts(1, t / 1000, {true, false, true, false, false})) {
            block(Payload(c));
        }
        block(Payload(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)));
    }
    return entries;
}

// Session() written to `path` as RM 1's recording; its entries.
std::vector<RecordedEntry> WriteSession(const QString& path) {
    const std::vector<RecordedEntry> entries = Session();
    RecordingWriter writer;
    // A null error pointer is passed, and success is only checked, not required, so the caller
    // still gets the entries.
    EXPECT_TRUE(writer.open(path, 1, nullptr));
    for (const RecordedEntry& e : entries) writer.append(e);
    return entries;
}

// What the scope would show of a scene, in words, for comparing two scenes.
std::string Summary(const Scene& s) {
    QStringList out;
    for (const SceneLine& l : s.lines())
        out << QStringLiteral("line %1 %2 %3 %4 %5")
                   .arg(l.x1)
                   .arg(l.y1)
                   .arg(l.x2)
                   .arg(l.y2)
                   .arg(l.type);
    for (const auto& [n, t] : s.targets()) {
        out << QStringLiteral("target %1 at %2 %3 updated %4 track %5")
                   .arg(n)
                   .arg(t.at.x)
                   .arg(t.at.y)
                   .arg(t.updatedMs)
                   .arg(t.track.size());
    }
    QStringList echoes;
    for (const SceneEcho& e : s.echoes())
        echoes << QStringLiteral("echo %1 %2 %3-%4")
                      .arg(e.at.x)
                      .arg(e.at.y)
                      .arg(e.firstMs)
                      .arg(e.lastMs);
    echoes.sort();
    out << echoes;
    for (const ZoneSegment& z : s.zones())
        out << QStringLiteral("zone %1 %2 %3 %4")
                   .arg(z.fromAzimuth)
                   .arg(z.toAzimuth)
                   .arg(z.nearDistance)
                   .arg(z.farDistance);
    out << QStringLiteral("sync %1 sweep %2")
               .arg(s.lastSync())
               .arg(s.sweepAzimuth(50000).value_or(-1));
    out << QStringLiteral("uptime %1 ticks %2 answers %3")
               .arg(s.uptimeSeconds().value_or(-1))
               .arg(s.ticks())
               .arg(s.answers().size());
    return out.join(u'\n').toStdString();
}

// The scene the entries build as they come, up to `untilMs`, as the scope builds it.
Scene Direct(const std::vector<RecordedEntry>& entries, qint64 untilMs) {
    Scene scene;
    for (const RecordedEntry& e : entries) {
        if (e.atMs > untilMs) break;
        if (e.kind == RecordedEntry::kBlock) {
            scene.apply(e.payload, e.atMs);
        } else {
            scene.clear();
        }
    }
    scene.age(untilMs);
    return scene;
}

// A whole recording in memory: header with the current format version, RM 1 and start time 0, then
// each entry's encoding.
QByteArray Bytes(const std::vector<RecordedEntry>& entries) {
    QByteArray bytes = EncodeRecordingHeader({kRecordingVersion, 1, 0});
    for (const RecordedEntry& e : entries) bytes += EncodeRecordedEntry(e);
    return bytes;
}

TEST(RecordingTest, EntriesComeBackAsTheyWereWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.krrec");
    const std::vector<RecordedEntry> entries = Session();
    {
        RecordingWriter writer;
        QString error;
        ASSERT_TRUE(writer.open(path, 3, &error)) << error.toStdString();
        for (const RecordedEntry& e : entries) writer.append(e);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RecordingReader reader(file);
    ASSERT_TRUE(reader.isValid()) << reader.error().toStdString();
    EXPECT_EQ(reader.header().rm, 3);
    // The start time is taken when the file is opened, so it must lie within a minute of now.
    EXPECT_NEAR(double(reader.header().startedMsSinceEpoch),
                double(QDateTime::currentMSecsSinceEpoch()), 60000);
    std::vector<RecordedEntry> read;
    while (auto e = reader.next()) read.push_back(*e);
    EXPECT_TRUE(reader.damage().isEmpty());
    EXPECT_EQ(read, entries);
    // After the last entry the reader's offset must be the file's full size, so no trailing bytes
    // were skipped.
    EXPECT_EQ(reader.offset(), file.size());

    QString error;
    RecordingWriter nowhere;
    EXPECT_FALSE(nowhere.open(dir.filePath("no/such/folder/x.krrec"), 1, &error));
    EXPECT_TRUE(error.startsWith("cannot record to ")) << error.toStdString();
}

TEST(RecordingTest, ADamagedRecordingIsReadUpToTheDamageAndSaysWhere) {
    // The middle entry has no payload, so the third entry starts after the file header, two entry
    // headers and the first payload's 13 bytes.
    const std::vector<RecordedEntry> three = {
        {10, RecordedEntry::kBlock, QByteArray("SYNC 1 2 3 4", 13)},
        {20, RecordedEntry::kRegistered, {}},
        {30, RecordedEntry::kBlock, QByteArray(124, 'x')}};
    const QByteArray whole = Bytes(three);
    const qint64 third =
        kRecordingHeaderBytes + 2 * kRecordedEntryHeaderBytes + three[0].payload.size();
    // Copies the whole recording with bytes overwritten at an offset, to damage one field.
    const auto patched = [&](qint64 at, const QByteArray& bytes) {
        QByteArray b = whole;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        int entriesRead;
        QString damage;  // empty: the header is refused, or the end is clean
        QString error;
    };
    const QString at3 = QStringLiteral("damaged at entry 3 (byte %1): ").arg(third);
    // The patches show the entry layout. The time in ms is little-endian at offset 0, the kind is
    // at 4, and the payload size is at 5, with payloads at most 4096. The file begins with the 8
    // bytes "KR1RMREC", then a 2-byte version. A file cut between entries ends cleanly with no
    // damage, and an empty file fails as having no magic.
    const Case kCases[] = {
        {"whole", whole, 3, {}, {}},
        {"cut in the last payload",
         whole.chopped(1),
         2,
         at3 + "cut short in an entry of 124 bytes",
         {}},
        {"cut in the last entry's header",
         whole.left(third + 4),
         2,
         at3 + "cut short in an entry's header",
         {}},
        {"cut after an entry", whole.left(third), 2, {}, {}},
        {"unknown kind", patched(third + 4, QByteArray(1, 9)), 2, at3 + "unknown entry kind 9", {}},
        {"oversized entry",
         patched(third + 5, QByteArray("\xff\xff\x00\x00", 4)),
         2,
         at3 + "an entry of 65535 bytes (at most 4096)",
         {}},
        {"time going back",
         patched(third, QByteArray("\x05\x00\x00\x00", 4)),
         2,
         at3 + "its time 5 ms comes before the one before it (20 ms)",
         {}},
        {"no magic",
         patched(0, "KR1RMREX"),
         0,
         {},
         "not an rm-scope recording (it does not begin with KR1RMREC)"},
        {"other version",
         patched(8, QByteArray("\x02\x00", 2)),
         0,
         {},
         "recording format version 2; this rm-scope reads version 1"},
        {"header cut short", whole.left(12), 0, {}, "the recording's header is cut short"},
        {"empty", {}, 0, {}, "not an rm-scope recording (it does not begin with KR1RMREC)"},
    };
    for (const Case& c : kCases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RecordingReader reader(buffer);
        EXPECT_EQ(reader.error(), c.error) << c.what;
        int read = 0;
        // Whatever the damage, the entries read before it must equal the first ones written, in
        // order.
        while (const auto e = reader.next()) {
            EXPECT_EQ(*e, three[read]) << c.what;
            ++read;
        }
        EXPECT_EQ(read, c.entriesRead) << c.what;
        EXPECT_EQ(reader.damage(), c.damage) << c.what;
    }
}

TEST(RecordingTest, TheReplayClockRunsAtItsSpeedAndStandsWhenPaused) {
    ReplayClock clock;
    struct Step {
        qint64 wallMs;
        char action;  // 's' speed, 'p' pause, 'r' resume, 'k' seek, '-' look
        qint64 value;
        qint64 position;
    };
    // Tracing the steps: resumed at wall 0, it reads 1000 at 1000. Speed 4 from 1000 gives 1000 +
    // 500 × 4 = 3000 at 1500. Speed 16 then gives 3000 + 500 × 16 = 11000 at 2000. Paused, it
    // stays 11000. Seeking to 500 and resuming at 9500 gives 500 + 100 × 16 = 2100 at 9600.
    const Step kSteps[] = {
        {0, 'r', 0, 0},        {1000, '-', 0, 1000},  {1000, 's', 4, 1000},  {1500, '-', 0, 3000},
        {1500, 's', 16, 3000}, {2000, '-', 0, 11000}, {2000, 'p', 0, 11000}, {9000, '-', 0, 11000},
        {9000, 'k', 500, 500}, {9500, '-', 0, 500},   {9500, 'r', 0, 500},   {9600, '-', 0, 2100},
    };
    for (const Step& s : kSteps) {
        if (s.action == 's') clock.setSpeed(int(s.value), s.wallMs);
        if (s.action == 'p' || s.action == 'r') clock.setPaused(s.action == 'p', s.wallMs);
        if (s.action == 'k') clock.seek(s.value, s.wallMs);
        EXPECT_EQ(clock.position(s.wallMs), s.position) << "at wall " << s.wallMs;
    }
}

TEST(RecordingTest, AReplayedSceneIsTheSceneTheBlocksBuiltAlsoAfterSeekingBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.krrec");
    const std::vector<RecordedEntry> entries = WriteSession(path);
    Scene scene;
    Replay replay(scene);
    QString error;
    ASSERT_TRUE(replay.open(path, &error)) << error.toStdString();
    EXPECT_EQ(replay.durationMs(), 40000);
    EXPECT_TRUE(replay.damage().isEmpty());
    // Forward through the lost link and to the end, then back to checkpoints and between them.
    for (const qint64 at : {3000, 21950, 23000, 26000, 40000, 12345, 30000, 0, 40000, 9999}) {
        replay.advanceTo(at);
        EXPECT_EQ(Summary(scene), Summary(Direct(entries, at))) << "at " << at;
    }
    replay.advanceTo(23000);
    EXPECT_TRUE(scene.lines().empty());  // the link was lost then

    // Cut short in the middle: plays up to there and says where it stops.
    QFile file(path);
    // Cutting 5000 bytes off the end loses the last part of the final second, so the duration
    // falls between 39 and 40 s.
    ASSERT_TRUE(file.resize(file.size() - 5000));
    Scene cut;
    Replay damaged(cut);
    ASSERT_TRUE(damaged.open(path, &error));
    EXPECT_LT(damaged.durationMs(), 40000);
    EXPECT_GT(damaged.durationMs(), 39000);
    EXPECT_TRUE(damaged.damage().startsWith(
        QStringLiteral("the recording stops at 0:00:39, damaged at entry ")))
        << damaged.damage().toStdString();
    damaged.advanceTo(damaged.durationMs());
    // The reference is built only from the entries the damaged replay could read, up to its
    // shortened duration.
    const std::vector<RecordedEntry> kept(entries.begin(), entries.begin() + damaged.entries());
    EXPECT_EQ(Summary(cut), Summary(Direct(kept, damaged.durationMs())));
}

// What a crash would leave: the entries reach the file within a second, the writer still open.
TEST(RecordingTest, EntriesReachTheFileWhileTheWriterIsOpen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("open.krrec");
    RecordingWriter writer;
    ASSERT_TRUE(writer.open(path, 1, nullptr));
    writer.registered(0);
    const QByteArray sync("SYNC 1 2 3 4", 13);
    writer.block(100, sync);
    // The file header, the registration entry's header, and the block's header and payload.
    // Waiting for exactly this size shows both entries were flushed while the writer stays open.
    const qint64 expected = kRecordingHeaderBytes + 2 * kRecordedEntryHeaderBytes + sync.size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() == expected; }, 5000))
        << QFileInfo(path).size();
}

// The replay bar drives the replay: the slider seeks, the speed and play buttons set it going.
TEST(RecordingTest, TheReplayBarSeeksAndSetsTheSpeed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.krrec");
    const std::vector<RecordedEntry> entries = WriteSession(path);
    ScopeWindow window(ScopeOptions{});
    QString error;
    ASSERT_TRUE(window.startReplay(path, &error)) << error.toStdString();
    window.show();
    auto* slider = window.findChild<QSlider*>(QStringLiteral("replay_slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 40000);
    // Moving the slider seeks, so the window's time and scene follow at once.
    slider->setValue(30000);
    EXPECT_EQ(window.now(), 30000);
    EXPECT_EQ(Summary(window.scene()), Summary(Direct(entries, 30000)));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("replay_time"))->text().trimmed(),
              "0:00:30 / 0:00:40");
    EXPECT_TRUE(
        window.windowTitle().startsWith("rm-scope: replay of session.krrec (RM 1, recorded "));

    window.findChild<QAction*>(QStringLiteral("replay_speed_16"))->trigger();
    auto* play = window.findChild<QToolButton*>(QStringLiteral("replay_play"));
    EXPECT_EQ(play->text(), "Play");
    // At 16× the remaining 10 s of the recording take about 625 ms of wall time. At the end the
    // replay pauses itself with the slider at its maximum.
    play->click();
    EXPECT_EQ(play->text(), "Pause");
    EXPECT_EQ(window.replay()->speed(), 16);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.now() >= 40000; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.replay()->isPaused(); }, 1000));
    EXPECT_EQ(slider->value(), 40000);
    EXPECT_EQ(Summary(window.scene()), Summary(Direct(entries, 40000)));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("status_connection"))
                    ->text()
                    .startsWith("replay at the end at 16×: KR connected"));
}

// rm-scope with a real KR (in process, 127.0.0.1), recording: the replay of what it wrote
// shows the scene the scope showed.
TEST(RecordingTest, ARecordedScopeSessionReplaysToTheSameScene) {
    kr::test::ScratchDir dir;
    dir.write("stations.txt", {"0 0 0 0"});
    kr::KrServer server(kr::KrServerOptions{{}, QDir::currentPath()});
    ASSERT_TRUE(kr::test::StartOnFreePort(server));
    {
        // The map is filled under its mutex because the running server's threads read it.
        std::lock_guard lock(server.state().map.mutex);
        for (int i = 0; i < 20; ++i) {
            server.state().map.items.push_back(kr::MakeLineCodogram(
                i * 18, 100 + i * 40, i * 30, 150, 1, i % 8, i % 2, kr::kPolarForm));
        }
    }
    const QString path = QDir::current().filePath("scope.krrec");
    Scene shown;
    qint64 shownAt = 0;
    {
        ScopeOptions options;
        options.port = server.rmPort();
        options.takeMap = true;
        ScopeWindow window(options);
        QString error;
        ASSERT_TRUE(window.startRecording(path, &error)) << error.toStdString();
        window.start();
        // The scope must hold all 20 map lines and several ticks before the zone is drawn, so the
        // recording contains both.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.scene().lines().size() == 20 && window.scene().ticks() >= 5; },
            5000));
        window.drawZone(FromPolar(30, 300), FromPolar(80, 600));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window.scene().zones().empty() && window.scene().ticks() >= 10; }, 5000));
        // The scene is copied with its time while the window still runs, to compare the replay
        // against.
        shown = window.scene();
        shownAt = window.now();
    }
    Scene replayed;
    Replay replay(replayed);
    QString error;
    ASSERT_TRUE(replay.open(path, &error)) << error.toStdString();
    EXPECT_TRUE(replay.damage().isEmpty()) << replay.damage().toStdString();
    EXPECT_LE(replay.durationMs(), shownAt);
    replay.advanceTo(replay.durationMs());
    // Both scenes are aged to the same moment, because the replay ends at the last recorded entry,
    // which can be earlier than shownAt.
    shown.age(shownAt);
    replayed.age(shownAt);
    EXPECT_EQ(Summary(replayed), Summary(shown));
    EXPECT_EQ(replayed.zones().size(), 1u);
    EXPECT_EQ(replayed.lines().size(), 20u);

    // Replayed in a window, the face shows the recording undimmed as the RM it was made by.
    ScopeOptions none;
    // The window is asked for RM 4, but a replay takes its RM from the recording, so options().rm
    // must become 1.
    none.rm = 4;
    ScopeWindow player(none);
    ASSERT_TRUE(player.startReplay(path, &error)) << error.toStdString();
    player.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.scene().lines().size() == 20; }, 5000));
    // The short wait gives the view time to mark the picture stale, which it must not do for a
    // replay.
    QTest::qWait(300);
    EXPECT_FALSE(player.view()->stale());
    EXPECT_EQ(player.options().rm, 1);
}

}  // namespace
}  // namespace rm
