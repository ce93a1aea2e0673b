// RmConnection against a scripted peer on 127.0.0.1: it registers only after KR's exact hello,
// hands over the blocks that follow, and closes with a reason on a wrong greeting or an
// oversized header; the reconnect pause grows and is capped.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "rm/rm_connection.h"
#include "wire/protocol.h"

namespace rm {
namespace {

// Accepts one connection and writes `greeting` to it; keeps what the client sends.
struct Peer {
    QTcpServer server;
    QTcpSocket* client = nullptr;
    QByteArray received;

    // Binds to a free loopback port picked by the system. The greeting goes out as soon as a
    // connection is accepted, before the client has sent anything, so the test decides what the
    // connection reads first. `client` stays null until then.
    explicit Peer(const QByteArray& greeting) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, greeting] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead,
                             [this] { received += client->readAll(); });
            client->write(greeting);
        });
    }
    quint16 port() const { return server.serverPort(); }
};

// Counts or collects what each RmConnection signal carries, so the tests can wait on them with
// `QTest::qWaitFor`.
struct Events {
    int helloSent = 0;
    int registered = 0;
    QList<QByteArray> payloads;
    QStringList closed;
    explicit Events(RmConnection& c) {
        QObject::connect(&c, &RmConnection::helloSent, [this] { ++helloSent; });
        QObject::connect(&c, &RmConnection::registered, [this] { ++registered; });
        QObject::connect(&c, &RmConnection::payloadReceived,
                         [this](const QByteArray& p) { payloads << p; });
        QObject::connect(&c, &RmConnection::closed, [this](const QString& r) { closed << r; });
    }
};

// The registration counts only once KR answers after the hello.
TEST(RmConnectionTest, RegistersWhenKrAnswersTheHelloAndHandsOverTheBlocksThatFollow) {
    const QByteArray hello = kr::EncodeBlock(QByteArray(kr::kKrHello, sizeof kr::kKrHello));
    const QByteArray sync = kr::EncodeTextBlock("SYNC 1 2 3 4");
    Peer peer(hello + sync.left(5));  // the SYNC block arrives in two pieces
    RmConnection connection;
    Events events(connection);
    connection.open(QStringLiteral("127.0.0.1"), peer.port(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.helloSent == 1; }, 3000));
    // The size wait only lets enough bytes arrive. The exact comparison after it checks the whole
    // encoded RM hello for number 4.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.received.size() >= 30; }, 3000));
    EXPECT_EQ(peer.received, kr::EncodeBlock(kr::MakeRmHello(4)));
    EXPECT_TRUE(connection.isRegistering());
    EXPECT_EQ(events.registered, 0);
    // Sending the rest of the SYNC block completes it. That block is KR's answer, so registration
    // and the payload arrive together.
    peer.client->write(sync.mid(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.payloads.isEmpty(); }, 3000));
    EXPECT_EQ(events.registered, 1);
    EXPECT_TRUE(connection.isRegistered());
    // The expected payload is 13 bytes: the 12 characters of the text and a zero byte after them.
    EXPECT_EQ(events.payloads, QList<QByteArray>{QByteArray("SYNC 1 2 3 4", 13)});

    // A close from the peer's side must emit `closed` with a reason and drop the registered state.
    peer.client->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.closed.isEmpty(); }, 3000));
    EXPECT_TRUE(events.closed.first().contains("closed the connection"));
    EXPECT_FALSE(connection.isRegistered());
}

TEST(RmConnectionTest, AWrongGreetingOrAnOversizedHeaderClosesWithAReason) {
    // Two bad greetings: a text block that is not KR's exact hello, and a bare 4-byte block header
    // with no block after it.
    for (const QByteArray& greeting :
         {kr::EncodeTextBlock("KR protocol 1.3, hello!\n"), QByteArray("\xff\xff\xff\x0f", 4)}) {
        Peer peer(greeting);
        RmConnection connection;
        Events events(connection);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.closed.isEmpty(); }, 3000));
        EXPECT_EQ(events.registered, 0);
        // After either greeting, the connection is closed by the client itself, with no
        // registration.
        EXPECT_FALSE(connection.isConnected());
        EXPECT_TRUE(peer.received.isEmpty());  // no RM hello to a stranger
    }
    RmConnection refused;
    Events events(refused);
    // Listening and then closing yields a loopback port with nothing behind it, so the connect is
    // refused and the reason names the address.
    QTcpServer closedPort;
    closedPort.listen(QHostAddress::LocalHost);
    const quint16 port = closedPort.serverPort();
    closedPort.close();
    refused.open(QStringLiteral("127.0.0.1"), port, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.closed.isEmpty(); }, 3000));
    EXPECT_TRUE(events.closed.first().startsWith("cannot connect to 127.0.0.1:"));
}

TEST(RmConnectionTest, AddressesAreHostAndPortOrABarePort) {
    QString host;
    quint16 port = 0;
    EXPECT_TRUE(ParseKrAddress(QStringLiteral("2049"), host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 2049);
    EXPECT_TRUE(ParseKrAddress(QStringLiteral("kr.local:65535"), host, port));
    EXPECT_EQ(host, "kr.local");
    EXPECT_EQ(port, 65535);
    // Rejected: an empty address, port 0, a port above 65535, a missing host, a missing port, a
    // port that is not a number, and a negative number.
    for (const char* bad : {"", "0", "65536", ":2049", "host:", "host:port", "-1"}) {
        EXPECT_FALSE(ParseKrAddress(QLatin1String(bad), host, port)) << bad;
    }
}

TEST(RmConnectionTest, ReconnectPauseGrowsAndIsCapped) {
    // The pause doubles from 500 ms with each failure: 0 gives 500, 1 gives 1000 and 3 gives 4000.
    // From four failures on it stays at `kMaxReconnectPauseMs`, and even 1000 failures still give
    // the cap.
    EXPECT_EQ(ReconnectPauseMs(0), 500);
    EXPECT_EQ(ReconnectPauseMs(1), 1000);
    EXPECT_EQ(ReconnectPauseMs(3), 4000);
    EXPECT_EQ(ReconnectPauseMs(4), kMaxReconnectPauseMs);
    EXPECT_EQ(ReconnectPauseMs(1000), kMaxReconnectPauseMs);
}

}  // namespace
}  // namespace rm
