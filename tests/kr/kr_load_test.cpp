// The load tool's own bookkeeping: tick statistics, the answers it expects and how it counts
// missing and wrong ones, and what it reads from /proc.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>

#include "kr/net/kr_server.h"
#include "rm/command_builder.h"
#include "tools/kr_load/answer_check.h"
#include "tools/kr_load/load_run.h"
#include "tools/kr_load/server_probe.h"
#include "tools/kr_load/tick_stats.h"
#include "wire/fields.h"
#include "wire/point_texts.h"

namespace krload {
namespace {

// A period of 100 ms is expected: 101 markers give 100 intervals (98 of 100, one of 130, one of
// 310), so the median is 100, the 99th percentile is 130 and the worst is 310, while the 310 gap
// stands for three periods and counts two missed ticks.
TEST(TickStatsTest, MedianPercentileWorstAndMissedTicks) {
    TickStats stats(100);
    qint64 t = 1000;
    stats.marker(t);
    for (int i = 0; i < 98; ++i) stats.marker(t += 100);
    stats.marker(t += 130);
    stats.marker(t += 310);  // two ticks never came
    const TickSummary s = stats.summary();
    EXPECT_EQ(s.ticks, 101);
    EXPECT_DOUBLE_EQ(s.medianMs, 100);
    EXPECT_DOUBLE_EQ(s.p99Ms, 130);
    EXPECT_DOUBLE_EQ(s.worstMs, 310);
    EXPECT_EQ(s.missed, 2);

    // After restart the next marker opens a new run instead of closing a 5000 ms interval, so the
    // worst stays 310.
    stats.restart();  // a pause of the tool is no period
    stats.marker(t += 5000);
    EXPECT_DOUBLE_EQ(stats.summary().worstMs, 310);
    // A default TickStats with no markers sums up to zero ticks, and the percentile of an empty
    // list is 0, not a failure.
    EXPECT_EQ(TickStats().summary().ticks, 0);
    EXPECT_DOUBLE_EQ(Percentile({}, 0.5), 0);
}

// Every command is addressed to RM 2 with the same point; the optional is dereferenced at once, so
// only names MakeNamedCommand knows may be passed.
kr::Codogram Command(const char* name, int mode) {
    kr::CommandArgs args;
    args.mode = mode;
    args.rm = 2;
    args.azimuth = 123.4;
    args.distance = 56;
    return *kr::MakeNamedCommand(QLatin1String(name), args);
}

// The expected answer depends on the mode: mode 0 gets an answer point, a refusal differs from it
// bit for bit, and mode 3 expects its command echoed back to RM 2.
TEST(AnswerCheckTest, ExpectedAnswersByMode) {
    const kr::Codogram point = ExpectedCommandAnswer(Command("echo-touch", 0), true, 2);
    EXPECT_EQ(kr::GetKind(point), kr::kPoint);
    EXPECT_TRUE(IsAnswerShaped(point));
    const kr::Codogram refused = ExpectedCommandAnswer(Command("echo-touch", 1), false, 2);
    EXPECT_FALSE(SameBits(point, refused));

    const kr::Codogram echo = ExpectedCommandAnswer(Command("echo-touch", 3), true, 2);
    EXPECT_EQ(kr::GetKind(echo), kr::kCommand);
    EXPECT_EQ(echo.rm, 2);

    // Mode-1 settings expect no answer at all; mode-4 settings expect the settings codogram back.
    EXPECT_FALSE(ExpectedSettingsAnswer(*kr::SettingsFromArgs({"mode=1"})));
    const auto settingsEcho = ExpectedSettingsAnswer(*kr::SettingsFromArgs({"mode=4", "c=0"}));
    ASSERT_TRUE(settingsEcho);
    EXPECT_EQ(kr::GetKind(*settingsEcho), kr::kSettings);

    EXPECT_FALSE(IsAnswerShaped(kr::MakeMarkerCodogram(kr::kEndOfCycle, 2)));
}

// Each answer differs only in the value i written into word 3, so the checker tells them apart by
// their bits.
TEST(AnswerCheckTest, CountsOkMissingWrongAndUnasked) {
    const auto answer = [](int i) {
        kr::Codogram c;
        kr::WriteField(c, 3, 0, 23, i);
        return c;
    };
    AnswerChecker checker;
    for (int i = 1; i <= 4; ++i) checker.expectRecord(answer(i), 0);
    checker.expectSync(0);
    checker.recordArrived(answer(1));
    // When 3 arrives, the still-waiting 2 ahead of it is counted missing; 4 stays queued because 9
    // matches nothing.
    checker.recordArrived(answer(3));  // 2 was lost
    checker.recordArrived(answer(9));  // asked for by no one; 4 still waits
    checker.recordArrived(answer(4));
    checker.syncArrived();
    checker.syncArrived();  // not asked for
    checker.unaskedArrived();
    AnswerCounts c = checker.counts();
    // Five expected (four records, one sync); ok are 1, 3, 4 and the first sync; wrong are 9, the
    // second sync and the unasked arrival.
    EXPECT_EQ(c.expected, 5);
    EXPECT_EQ(c.ok, 4);
    EXPECT_EQ(c.missing, 1);
    EXPECT_EQ(c.wrong, 3);
    EXPECT_EQ(checker.pending(), 0);

    checker.expectRecord(answer(5), 1000);
    checker.expectSync(3000);
    // With a limit of 4000, the record expected at 1000 is 4500 old at 5500 and expires; the sync
    // expected at 3000 is only 2500 old and waits.
    checker.expire(5500, 4000);  // only the first is overdue
    EXPECT_EQ(checker.counts().missing, 2);
    // giveUp counts whatever still waits as missing and empties the queue.
    checker.giveUp();
    EXPECT_EQ(checker.counts().missing, 3);
    EXPECT_EQ(checker.pending(), 0);
}

// Ports are hex in /proc/net/tcp (0801 is 2049, 0802 is 2050); only state 0A, listening, counts,
// so the 01 connection on 2049 is skipped and the inode column is returned.
TEST(ServerProbeTest, ListeningSocketsAndStatus) {
    const QByteArray tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 00000000:0801 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000  "
        "      0 4242 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:0801 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000  "
        "      0 4343 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 0100007F:0802 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000  "
        "      0 4444 1 0000000000000000 100 0 0 10 0\n";
    EXPECT_EQ(ListeningInodes(tcp, 2049), std::vector<quint64>{4242});
    EXPECT_EQ(ListeningInodes(tcp, 2050), std::vector<quint64>{4444});
    EXPECT_TRUE(ListeningInodes(tcp, 80).empty());
    const QByteArray tcp6 =
        "  sl  local_address                         remote_address                        st\n"
        "   0: 00000000000000000000000000000000:0801 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000  1000        0 777 1 0 100 0 0 10 0\n";
    EXPECT_EQ(ListeningInodes(tcp6, 2049), std::vector<quint64>{777});
    EXPECT_TRUE(ListeningInodes("garbage\n1: x", 2049).empty());

    // VmRSS is required; without it the status yields nothing even though Threads is present.
    const auto status = ParseStatus("Name:\tkr\nVmRSS:\t   12108 kB\nThreads:\t7\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->residentKiB, 12108);
    EXPECT_EQ(status->threads, 7);
    EXPECT_FALSE(ParseStatus("Name:\tkr\nThreads:\t7\n"));

    const auto self = ReadFigures(QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    EXPECT_GT(self->threads, 0);
    // Process id 0 has no figures to read.
    EXPECT_FALSE(ReadFigures(0));
}

// The tool must notice what goes wrong on the server: a forged answer reaching RM 1 is
// wrong, and RM 2 switched inactive for a while misses its ticks and answers.
TEST(LoadRunTest, NoticesForgedAnswersAndASilencedRm) {
    QTemporaryDir dir;
    kr::KrServer server(kr::KrServerOptions{kr::SessionLimits{}, dir.path()});
    bool started = false;
    // Random ports from 20000 to 59999 are tried until one pair binds, at most 40 times.
    for (int attempt = 0; attempt < 40 && !started; ++attempt) {
        started = server.start(quint16(20000 + QRandomGenerator::global()->bounded(40000)));
    }
    ASSERT_TRUE(started);

    LoadOptions options;
    options.port = server.rmPort();
    options.pid = QCoreApplication::applicationPid();
    options.seconds = 3;
    options.rms = 2;
    // Every disruptive client the tool can add is switched off, so any wrong or missing count can
    // only come from the server.
    options.churn = options.garbage = options.oversized = options.split = options.idle = 0;
    options.nonReaders = options.flood = 0;
    options.answerTimeoutMs = 1000;
    LoadRun run(options);
    bool done = false;
    QObject::connect(&run, &LoadRun::done, [&done] { done = true; });
    run.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.connectedRms()[0] && server.connectedRms()[1]; }, 5000));
    QTest::qWait(500);
    {
        std::lock_guard lock(server.state().outgoing.mutex);
        const std::array<uint8_t, 5> carried{kr::kCarriedOut, 0, 0, 0, 0};
        // A carried-out answer no command asked for, queued for RM 1, must show up as exactly one
        // wrong answer.
        server.state().outgoing.items.push_back(
            kr::MakePointCodogram(1.0, 2.0, carried, 1, 0, false, false, kr::kPolarForm));
    }
    // RM 2 is switched inactive for 1.5 s; its own "station-state on" commands, which are
    // interpreted while it is inactive, are refused meanwhile, so it stays silent.
    const auto rm2 = server.state().stations.find(kr::kRmKind, 2);
    ASSERT_TRUE(rm2);
    // The flag is shared with the callback stored on the station, so it lives as long as that
    // callback.
    auto mayActivate = std::make_shared<std::atomic<bool>>(false);
    rm2->onActivate = [mayActivate] { return mayActivate->load(); };
    // While onActivate returns false, RM 2's own attempts to switch itself on are refused, keeping
    // it silent for the whole 1.5 s.
    rm2->setState(0);
    QTest::qWait(1500);
    *mayActivate = true;
    rm2->setState(1);
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 20000));

    const LoadReport& report = run.report();
    ASSERT_EQ(report.rms.size(), 2u);
    EXPECT_EQ(report.rms[0].answers.wrong, 1);
    EXPECT_EQ(report.rms[0].answers.missing, 0);
    EXPECT_GT(report.rms[1].answers.missing + report.rms[1].answers.wrong, 0);
    EXPECT_GE(report.rms[1].ticks.missed, 5);
    EXPECT_TRUE(report.serving);
    // A run with wrong or missing answers is no success, and the formatted report says FAIL.
    EXPECT_FALSE(report.success());
    EXPECT_TRUE(FormatReport(report).contains("Result: FAIL"));
}

}  // namespace
}  // namespace krload
