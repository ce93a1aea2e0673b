// How an RM finds out where it stands: the retry schedule of a refused number and of a lost
// KR, addresses with IPv6 brackets, peers that stall or are no KR (a scripted peer on
// 127.0.0.x) named as such by RmConnection and by rm-sim's RmClient, and RmLink against an
// in-process KR: a second RM 1 is refused in plain words and retried on request.
#include "rm/rm_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "kr/model_fixture.h"
#include "kr/net/kr_server.h"
#include "kr/server_fixture.h"
#include "rm/command_builder.h"
#include "rm/rm_client.h"
#include "rm/rm_connection.h"
#include "wire/protocol.h"

namespace rm {
namespace {

const QByteArray kHello = kr::EncodeBlock(QByteArray(kr::kKrHello, sizeof kr::kKrHello));

// The times of the first attempts when every one fails at once.
std::vector<int> TryTimes(bool refused, int tries) {
    std::vector<int> times{0};
    for (int failures = 0; int(times.size()) < tries; ++failures) {
        times.push_back(times.back() + ReconnectPauseMs(failures, refused));
    }
    return times;
}

TEST(RmLinkTest, ARefusedNumberIsTriedFiveTimesInTwelveSecondsThenEveryThirty) {
    EXPECT_EQ(TryTimes(true, 8), (std::vector<int>{0, 500, 1500, 3500, 7500, 37500, 67500, 97500}));
    EXPECT_EQ(TryTimes(false, 8),
              (std::vector<int>{0, 500, 1500, 3500, 7500, 15500, 23500, 31500}));
    for (bool refused : {true, false}) {
        const auto times = TryTimes(refused, 20);
        EXPECT_EQ(std::count_if(times.begin(), times.end(), [](int t) { return t < 12000; }), 5);
    }
}

TEST(RmLinkTest, AddressesTakeIpv6InBrackets) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        quint16 port;
    };
    const Case kCases[] = {
        {"[::1]:2049", true, "::1", 2049},
        {"[fe80::1%eth0]:7", true, "fe80::1%eth0", 7},
        {"127.0.0.2:2049", true, "127.0.0.2", 2049},
        {"2049", true, "127.0.0.1", 2049},
        {"::1:2049", false, "", 0},
        {"[::1]2049", false, "", 0},
        {"[::1]:", false, "", 0},
        {"[]:2049", false, "", 0},
        {"[::1:2049", false, "", 0},
    };
    for (const Case& c : kCases) {
        QString host;
        quint16 port = 0;
        ASSERT_EQ(ParseKrAddress(QLatin1String(c.text), host, port), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(host, QLatin1String(c.host)) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        if (c.text[0] != '2') EXPECT_EQ(KrAddressText(host, port), QLatin1String(c.text));
    }
}

// Writes `script` to each connection it accepts on 127.0.0.3, and `answer` once the RM
// hello has come; then closes the connection if asked.
struct ScriptedPeer {
    QTcpServer server;
    QByteArray received;
    ScriptedPeer(const QByteArray& script, const QByteArray& answer = {}, bool close = false) {
        server.listen(QHostAddress(QStringLiteral("127.0.0.3")));
        QObject::connect(&server, &QTcpServer::newConnection, [this, script, answer, close] {
            QTcpSocket* client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, [this, client, answer, close] {
                received += client->readAll();
                if (!received.contains(kr::kRmHello)) return;
                client->write(answer);
                if (close) client->disconnectFromHost();
            });
            client->write(script);
        });
    }
    QString peer() const { return QStringLiteral("127.0.0.3:%1").arg(server.serverPort()); }
};

TEST(RmLinkTest, PeersThatStallOrAreNoKrAreNamedSo) {
    using Cause = RmConnection::Cause;
    struct Case {
        QByteArray script, answer;
        bool close;          // after the RM hello
        const char* reason;  // after the peer's address
        Cause cause;
    };
    const Case kCases[] = {
        {"HTTP/1.1 400 Bad Request\r\n\r\n", {}, true, " began with \"HTTP\"", Cause::NotKr},
        {QByteArray("\xf0\xff\xff\xff", 4),
         {},
         true,
         " began with a block header of 4294967280 bytes",
         Cause::NotKr},
        {kr::EncodeTextBlock("KR protocol 1.3, hello!\n"),
         {},
         true,
         " greeted with \"KR protocol 1.3, hello!\\n\\x00\"",
         Cause::NotKr},
        {"",
         {},
         true,
         " accepted the connection but sent no KR hello within 0.3 s",
         Cause::TimedOut},
        // KR's answer to a number in use: silence, then the rejection of the next block.
        {kHello, kr::EncodeTextBlock(QByteArray(kr::kRejection)), true, "", Cause::Refused},
        {kHello, {}, true, "", Cause::Refused},
        {kHello, {}, false, "", Cause::TimedOut},  // registered, but nothing ever comes
    };
    for (const Case& c : kCases) {
        ScriptedPeer peer(c.script, c.answer, c.close);
        RmConnection connection;
        connection.setTimeouts(300, 300);
        QStringList closed;
        QObject::connect(&connection, &RmConnection::closed,
                         [&](const QString& r) { closed << r; });
        connection.open(QStringLiteral("127.0.0.3"), peer.server.serverPort(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 3000)) << c.reason;
        const QString expected =
            c.cause == Cause::Refused ? QStringLiteral("RM 1 is in use at ") + peer.peer()
            : c.cause == Cause::NotKr
                ? QStringLiteral("not a KR server: ") + peer.peer() + QLatin1String(c.reason)
            : c.close
                ? peer.peer() + QLatin1String(c.reason)
                : QStringLiteral("KR at %1 did not answer the registration as RM 1 within 0.3 s")
                      .arg(peer.peer());
        EXPECT_TRUE(closed.first().startsWith(expected)) << closed.first().toStdString();
        EXPECT_EQ(connection.lastCause(), c.cause) << c.reason;
        EXPECT_FALSE(connection.isRegistered());
    }
}

// A listener with a backlog of none that never accepts: once its queue is full, further
// connects hang as on a black-holed address.
TEST(RmLinkTest, AConnectThatHangsIsGivenUp) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr("127.0.0.4");
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QStringLiteral("127.0.0.4"), port);
    }
    QTest::qWait(200);
    RmConnection connection;
    connection.setTimeouts(400, 400);
    QStringList closed;
    QObject::connect(&connection, &RmConnection::closed, [&](const QString& r) { closed << r; });
    connection.open(QStringLiteral("127.0.0.4"), port, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 3000));
    ::close(listener);
    if (!closed.first().startsWith("no connection")) {
        GTEST_SKIP() << "the kernel did not leave the connect hanging: "
                     << closed.first().toStdString();
    }
    EXPECT_EQ(connection.lastCause(), RmConnection::Cause::TimedOut);
    EXPECT_EQ(closed.first(),
              QStringLiteral("no connection to 127.0.0.4:%1 within 0.4 s").arg(port));
}

// rm-sim's client: a junk first block is no hello, and a header beyond any block stops the
// reading at once with the reason instead of waiting for bytes that never come.
TEST(RmLinkTest, RmSimsClientRefusesAJunkHelloAndAnOversizedHeader) {
    {
        ScriptedPeer peer(kr::EncodeTextBlock("hello there"));
        RmClient client;
        QString error;
        EXPECT_FALSE(client.connectAndRegister(QStringLiteral("127.0.0.3"),
                                               peer.server.serverPort(), 1, 2000, &error));
        EXPECT_EQ(error, QStringLiteral("not a KR server: %1 greeted with \"hello there\\x00\"")
                             .arg(peer.peer()));
    }
    ScriptedPeer peer(kHello, QByteArray("\xf0\xff\xff\xff", 4));
    RmClient client;
    ASSERT_TRUE(
        client.connectAndRegister(QStringLiteral("127.0.0.3"), peer.server.serverPort(), 1));
    EXPECT_FALSE(client.readBlock(10000));
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(
        client.failure(),
        QStringLiteral("KR at %1 sent a block header of 4294967280 bytes (at most 1048576); closed")
            .arg(peer.peer()));
}

// Against KR itself: the first RM 1 registers on KR's answer, a second is told the number is
// in use, waits its pause and tries again at once when asked.
TEST(RmLinkTest, KrRefusesASecondRmOneAndTheLinkSaysSo) {
    kr::test::ScratchDir dir;
    dir.write("stations.txt", {"0 0 0 0"});
    kr::KrServer server(kr::KrServerOptions{{}, QDir::currentPath()});
    ASSERT_TRUE(kr::test::StartOnFreePort(server));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.rmPort());
    const auto settings = kr::MakeSettingsCodogram(kr::SettingsFields{});

    RmLink first;
    QObject::connect(&first, &RmLink::helloSent,
                     [&] { first.connection().sendCodogram(settings); });
    first.open(QStringLiteral("127.0.0.1"), server.rmPort(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.connection().isRegistered(); }, 5000));
    EXPECT_EQ(first.status(), QStringLiteral("connected to %1 as RM 1").arg(address));

    RmLink second;
    QStringList statuses;
    QObject::connect(&second, &RmLink::statusChanged, [&](const QString& s) { statuses << s; });
    QObject::connect(&second, &RmLink::helloSent,
                     [&] { second.connection().sendCodogram(settings); });
    second.open(QStringLiteral("127.0.0.1"), server.rmPort(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.failures() == 1; }, 5000));
    EXPECT_EQ(second.status(),
              QStringLiteral("RM 1 is in use at %1; next attempt in 0.5 s").arg(address));
    EXPECT_EQ(statuses.first(), QStringLiteral("connecting to %1").arg(address));
    EXPECT_FALSE(statuses.join(u'|').contains("connected to"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.failures() == 4; }, 10000));
    EXPECT_EQ(second.pendingPauseMs(), 4000);
    second.retryNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.failures() == 5; }, 5000));
    EXPECT_EQ(second.status(),
              QStringLiteral("RM 1 is in use at %1; next attempt in 30 s").arg(address));
    EXPECT_TRUE(first.connection().isRegistered());
}

}  // namespace
}  // namespace rm
