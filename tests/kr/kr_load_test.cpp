// The load tool's own bookkeeping: tick statistics, the answers it expects and how it counts
// missing and wrong ones, and what it reads from /proc.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "kr/codogram/command_builder.h"
#include "tools/kr_load/answer_check.h"
#include "tools/kr_load/server_probe.h"
#include "tools/kr_load/tick_stats.h"

namespace krload {
namespace {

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

    stats.restart();  // a pause of the tool is no period
    stats.marker(t += 5000);
    EXPECT_DOUBLE_EQ(stats.summary().worstMs, 310);
    EXPECT_EQ(TickStats().summary().ticks, 0);
    EXPECT_DOUBLE_EQ(Percentile({}, 0.5), 0);
}

kr::Codogram Command(const char* name, int mode) {
    kr::CommandArgs args;
    args.mode = mode;
    args.rm = 2;
    args.azimuth = 123.4;
    args.distance = 56;
    return *kr::MakeNamedCommand(QLatin1String(name), args);
}

TEST(AnswerCheckTest, ExpectedAnswersByMode) {
    const kr::Codogram point = ExpectedCommandAnswer(Command("echo-touch", 0), true, 2);
    EXPECT_EQ(kr::GetKind(point), kr::kPoint);
    EXPECT_TRUE(IsAnswerShaped(point));
    const kr::Codogram refused = ExpectedCommandAnswer(Command("echo-touch", 1), false, 2);
    EXPECT_FALSE(SameBits(point, refused));

    const kr::Codogram echo = ExpectedCommandAnswer(Command("echo-touch", 3), true, 2);
    EXPECT_EQ(kr::GetKind(echo), kr::kCommand);
    EXPECT_EQ(echo.rm, 2);

    EXPECT_FALSE(ExpectedSettingsAnswer(*kr::SettingsFromArgs({"mode=1"})));
    const auto settingsEcho = ExpectedSettingsAnswer(*kr::SettingsFromArgs({"mode=4", "c=0"}));
    ASSERT_TRUE(settingsEcho);
    EXPECT_EQ(kr::GetKind(*settingsEcho), kr::kSettings);

    EXPECT_FALSE(IsAnswerShaped(kr::MakeMarkerCodogram(kr::kEndOfCycle, 2)));
}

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
    checker.recordArrived(answer(3));  // 2 was lost
    checker.recordArrived(answer(9));  // the wrong answer to 4
    checker.syncArrived();
    checker.syncArrived();  // not asked for
    checker.unaskedArrived();
    AnswerCounts c = checker.counts();
    EXPECT_EQ(c.expected, 5);
    EXPECT_EQ(c.ok, 3);
    EXPECT_EQ(c.missing, 1);
    EXPECT_EQ(c.wrong, 3);
    EXPECT_EQ(checker.pending(), 0);

    checker.expectRecord(answer(5), 1000);
    checker.expectSync(3000);
    checker.expire(5500, 4000);  // only the first is overdue
    EXPECT_EQ(checker.counts().missing, 2);
    checker.giveUp();
    EXPECT_EQ(checker.counts().missing, 3);
    EXPECT_EQ(checker.pending(), 0);
}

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

    const auto status = ParseStatus("Name:\tkr\nVmRSS:\t   12108 kB\nThreads:\t7\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->residentKiB, 12108);
    EXPECT_EQ(status->threads, 7);
    EXPECT_FALSE(ParseStatus("Name:\tkr\nThreads:\t7\n"));

    const auto self = ReadFigures(QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    EXPECT_GT(self->threads, 0);
    EXPECT_FALSE(ReadFigures(0));
}

}  // namespace
}  // namespace krload
