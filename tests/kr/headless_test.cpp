// The headless programs, kr --headless and kr-server (which accepts --headless): each serves,
// writes socket errors to stderr, refuses a port already taken with status 1, ends with
// status 0 on SIGTERM, closing kr_sys.log, and refuses malformed --listen and --allow with
// status 2. Skipped when the executable has not been built.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "rm/rm_client.h"

namespace {

// The staged program (kr or kr-server): under KR1_STAGE_DIR when set, else beside the
// tests' build folder.
QString KrProgram(const char* name) {
    // An empty result makes both tests skip this program.
    QString stage = qEnvironmentVariable("KR1_STAGE_DIR");
    if (stage.isEmpty())
        stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
    const QString program = stage + QStringLiteral("/kr/") + QLatin1String(name);
    return QFileInfo(program).isExecutable() ? program : QString();
}

// Instantiated at the end for the two program names.
class HeadlessTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HeadlessTest, ServesRefusesATakenPortAndStopsOnSigterm) {
    const QString program = KrProgram(GetParam());
    if (program.isEmpty()) GTEST_SKIP() << GetParam() << " is not built";
    QTemporaryDir dir;
    QProcess kr;
    quint16 port = 0;
    // Up to ten random ports in 20000-59999 are tried. Each attempt waits up to 5 s for
    // "listening" on stderr or for the process to exit. An exit means the port was taken, so
    // another port is tried with the same QProcess.
    for (int attempt = 0; attempt < 10 && port == 0; ++attempt) {
        const auto candidate = quint16(20000 + QRandomGenerator::global()->bounded(40000));
        kr.start(program,
                 {"--headless", "--port", QString::number(candidate), "--workdir", dir.path()});
        ASSERT_TRUE(kr.waitForStarted());
        QByteArray log;
        const bool listening = QTest::qWaitFor(
            [&] {
                log += kr.readAllStandardError();
                return kr.state() != QProcess::Running || log.contains("listening");
            },
            5000);
        if (listening && kr.state() == QProcess::Running) port = candidate;
    }
    ASSERT_NE(port, 0);

    // A peer's reset: the error's text, as a message box would show it, on stderr.
    {
        rm::RmClient reset;
        ASSERT_TRUE(reset.connectAndRegister(QStringLiteral("127.0.0.1"), port, 1));
        QTest::qWait(200);
        // Turning linger on with a zero timeout makes the abort below reset the connection instead
        // of closing it gracefully. The server sees this while reading a header and must print the
        // error text checked next.
        const linger abortive{1, 0};
        ::setsockopt(int(reset.socket().socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        reset.socket().abort();
    }
    QByteArray stderrText;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            stderrText += kr.readAllStandardError();
            return stderrText.contains(
                "error: KR socket error while retrieving header\nGetLastError:104\n");
        },
        5000))
        << stderrText.constData();

    // The system port is the listening port plus one. The loop polls until its query returns the
    // expected five bytes with client 2 registered.
    rm::RmClient rm;
    EXPECT_TRUE(rm.connectAndRegister(QStringLiteral("127.0.0.1"), port, 2));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto answer = rm::QuerySys(QStringLiteral("127.0.0.1"), port + 1);
            return answer && *answer == QByteArray("\x00\x01\x00\x00\x00", 5);
        },
        5000));

    // A second instance on the same port must fail with exit status 1 rather than serve.
    QProcess second;
    second.start(program, {"--headless", "--port", QString::number(port)});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));

    ::kill(pid_t(kr.processId()), SIGTERM);
    ASSERT_TRUE(kr.waitForFinished(5000));
    EXPECT_EQ(kr.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kr.exitCode(), 0);
    EXPECT_TRUE(rm.waitForClosed());
    QFile journal(dir.filePath(QStringLiteral("kr_sys.log")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(journal.readAll().endsWith("~~~~CSysSocket\r\n"));  // the listener went away
}

TEST_P(HeadlessTest, MalformedListenOrAllowIsAUsageError) {
    const QString program = KrProgram(GetParam());
    if (program.isEmpty()) GTEST_SKIP() << GetParam() << " is not built";
    // Each case must exit with status 2 and a message prefixed "<program>: ". It must also never
    // print "listening", so no server starts.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--allow", "10.0.0.0/33"}, "--allow: '10.0.0.0/33': the prefix length"},
        {{"--allow", "127.0.0.1/32", "--allow", "10.1.2.3/8"}, "did you mean 10.0.0.0/8?"},
        {{"--allow", "127.0.0.1,"}, "empty network"},
        {{"--listen", "127.0.0.1", "--listen", "localhost"}, "--listen: 'localhost' is not"},
        {{"--listen"}, "Missing value after '--listen'"},
    };
    for (const auto& c : cases) {
        QProcess kr;
        kr.start(program, QStringList{"--headless", "--port", "1"} + c.arguments);
        ASSERT_TRUE(kr.waitForFinished(5000));
        const QByteArray err = kr.readAllStandardError();
        EXPECT_EQ(kr.exitCode(), 2) << err.constData();
        EXPECT_TRUE(err.contains(c.says)) << err.constData();
        EXPECT_TRUE(err.startsWith(QByteArray(GetParam()) + ": ")) << err.constData();
        EXPECT_FALSE(err.contains("listening")) << err.constData();
    }
    // --help must print both options with their value names on stdout.
    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QByteArray text = help.readAllStandardOutput();
    EXPECT_TRUE(text.contains("--listen <ADDRESS>")) << text.constData();
    EXPECT_TRUE(text.contains("--allow <NETWORKS>")) << text.constData();
}

// Maps "kr-server" to "KrServer", because gtest parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, HeadlessTest, ::testing::Values("kr", "kr-server"),
                         [](const auto& info) {
                             return std::string(info.param) == "kr" ? "Kr" : "KrServer";
                         });

}  // namespace
