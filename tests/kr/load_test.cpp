// Short load and fault runs against the real headless program: five well-behaved RMs keep
// every answer while churn, garbage, oversized and split headers, an idle and a never-reading
// client and a codogram flood hit the server, which still serves afterwards and stops
// cleanly; and idle floods from 127.0.0.2 on both ports lock no fresh RM or SYS client from
// 127.0.0.1 out. Skipped when the kr executable has not been built.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "tools/kr_load/load_run.h"
#include "tools/kr_load/server_process.h"

namespace {

QString KrProgram() {
    QString stage = qEnvironmentVariable("KR1_STAGE_DIR");
    if (stage.isEmpty()) stage = QStringLiteral(KR1_STAGE_DIR);
    const QString program = stage + QStringLiteral("/kr/kr");
    return QFileInfo(program).isExecutable() ? program : QString();
}

TEST(LoadTest, ShortRunKeepsEveryAnswerAndTheServerServing) {
    const QString program = KrProgram();
    if (program.isEmpty()) GTEST_SKIP() << "kr is not built";
    QTemporaryDir dir;
    krload::ServerProcess server;
    QString error;
    ASSERT_TRUE(server.start(program, dir.path(), &error)) << qPrintable(error);

    krload::LoadOptions options;
    options.port = server.port();
    options.pid = server.pid();
    options.seconds = 8;
    options.churn = 80;
    options.churnParallel = 4;
    options.garbage = 6;
    options.oversized = 4;
    options.split = 2;
    options.splitStepMs = 300;
    options.idle = 2;
    options.flood = 4000;
    options.floodBurst = 1000;
    options.idleFlood = 0;  // its own test below
    krload::LoadRun run(options);
    bool done = false;
    QObject::connect(&run, &krload::LoadRun::done, [&done] { done = true; });
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));

    const krload::LoadReport& report = run.report();
    const QString table = krload::FormatReport(report);
    EXPECT_EQ(report.missing(), 0) << qPrintable(table);
    EXPECT_EQ(report.wrong(), 0) << qPrintable(table);
    EXPECT_TRUE(report.serving) << qPrintable(table);
    EXPECT_TRUE(report.success()) << qPrintable(table);
    ASSERT_EQ(report.rms.size(), 5u);
    for (const krload::RmResult& rm : report.rms) EXPECT_GT(rm.answers.ok, 0) << rm.rm;
    ASSERT_TRUE(report.before && report.after) << "no /proc figures for the server";
    EXPECT_TRUE(server.running());
    EXPECT_TRUE(server.stop());
}

TEST(LoadTest, IdleFloodFromAnotherAddressLocksNoFreshRmOut) {
    const QString program = KrProgram();
    if (program.isEmpty()) GTEST_SKIP() << "kr is not built";
    QTemporaryDir dir;
    krload::ServerProcess server;
    QString error;
    ASSERT_TRUE(server.start(program, dir.path(), &error)) << qPrintable(error);

    krload::LoadOptions options;
    options.port = server.port();
    options.pid = server.pid();
    options.seconds = 10;
    options.churn = options.garbage = options.oversized = options.split = options.idle = 0;
    options.nonReaders = options.flood = 0;
    options.idleFlood = 40;
    options.freshRms = 4;
    krload::LoadRun run(options);
    bool done = false;
    QObject::connect(&run, &krload::LoadRun::done, [&done] { done = true; });
    run.start();
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));

    const krload::LoadReport& report = run.report();
    const QString table = krload::FormatReport(report);
    const auto row = [&](const char* name) {
        const auto found = std::find_if(report.scenarios.begin(), report.scenarios.end(),
                                        [&](const auto& s) { return s.name.startsWith(name); });
        return found == report.scenarios.end() ? krload::ScenarioResult{} : *found;
    };
    const krload::ScenarioResult flood = row("idle flood from 127.0.0.2");
    const krload::ScenarioResult fresh = row("fresh RM 5");
    EXPECT_GT(flood.clients, 2 * options.idleFlood) << qPrintable(table);  // kept opening
    EXPECT_EQ(flood.passed + flood.unfinished, flood.clients) << qPrintable(table);
    // Every fresh RM had its hello within 1 s, registered, and the SYS port answered.
    EXPECT_EQ(fresh.clients, options.freshRms) << qPrintable(table);
    EXPECT_EQ(fresh.passed, options.freshRms) << qPrintable(table);
    EXPECT_TRUE(report.success()) << qPrintable(table);
    EXPECT_TRUE(server.stop());
}

}  // namespace
