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
#include <memory>

#include "tools/kr_load/load_run.h"
#include "tools/kr_load/server_process.h"

namespace {

QString KrProgram() {
    QString stage = qEnvironmentVariable("KR1_STAGE_DIR");
    if (stage.isEmpty()) stage = QStringLiteral(KR1_STAGE_DIR);
    const QString program = stage + QStringLiteral("/kr/kr");
    return QFileInfo(program).isExecutable() ? program : QString();
}

// A headless kr on a free port, and a load run against it.
class LoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString program = KrProgram();
        if (program.isEmpty()) GTEST_SKIP() << "kr is not built";
        QString error;
        ASSERT_TRUE(server_.start(program, dir_.path(), &error)) << qPrintable(error);
        options_.port = server_.port();
        options_.pid = server_.pid();
    }

    // Runs the load with options_ until it is done; the report and its table.
    const krload::LoadReport& run() {
        run_ = std::make_unique<krload::LoadRun>(options_);
        bool done = false;
        QObject::connect(run_.get(), &krload::LoadRun::done, [&done] { done = true; });
        run_->start();
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 60000));
        table_ = krload::FormatReport(run_->report());
        return run_->report();
    }

    QTemporaryDir dir_;
    krload::ServerProcess server_;
    krload::LoadOptions options_;
    std::unique_ptr<krload::LoadRun> run_;
    QString table_;
};

TEST_F(LoadTest, ShortRunKeepsEveryAnswerAndTheServerServing) {
    options_.seconds = 8;
    options_.churn = 80;
    options_.churnParallel = 4;
    options_.garbage = 6;
    options_.oversized = 4;
    options_.split = 2;
    options_.splitStepMs = 300;
    options_.idle = 2;
    options_.flood = 4000;
    options_.floodBurst = 1000;
    options_.idleFlood = 0;  // its own test below
    const krload::LoadReport& report = run();
    EXPECT_EQ(report.missing(), 0) << qPrintable(table_);
    EXPECT_EQ(report.wrong(), 0) << qPrintable(table_);
    EXPECT_TRUE(report.serving) << qPrintable(table_);
    EXPECT_TRUE(report.success()) << qPrintable(table_);
    ASSERT_EQ(report.rms.size(), 5u);
    for (const krload::RmResult& rm : report.rms) EXPECT_GT(rm.answers.ok, 0) << rm.rm;
    ASSERT_TRUE(report.before && report.after) << "no /proc figures for the server";
    EXPECT_TRUE(server_.running());
    EXPECT_TRUE(server_.stop());
}

TEST_F(LoadTest, IdleFloodFromAnotherAddressLocksNoFreshRmOut) {
    options_.seconds = 10;
    options_.churn = options_.garbage = options_.oversized = options_.split = options_.idle = 0;
    options_.nonReaders = options_.flood = 0;
    options_.idleFlood = 40;
    options_.freshRms = 4;
    const krload::LoadReport& report = run();
    const auto row = [&](const char* name) {
        const auto found = std::find_if(report.scenarios.begin(), report.scenarios.end(),
                                        [&](const auto& s) { return s.name.startsWith(name); });
        return found == report.scenarios.end() ? krload::ScenarioResult{} : *found;
    };
    const krload::ScenarioResult flood = row("idle flood from 127.0.0.2");
    const krload::ScenarioResult fresh = row("fresh RM 5");
    EXPECT_GT(flood.clients, 2 * options_.idleFlood) << qPrintable(table_);  // kept opening
    EXPECT_EQ(flood.passed + flood.unfinished, flood.clients) << qPrintable(table_);
    // Every fresh RM had its hello within 1 s, registered, and the SYS port answered.
    EXPECT_EQ(fresh.clients, options_.freshRms) << qPrintable(table_);
    EXPECT_EQ(fresh.passed, options_.freshRms) << qPrintable(table_);
    EXPECT_TRUE(report.success()) << qPrintable(table_);
    EXPECT_TRUE(server_.stop());
}

}  // namespace
