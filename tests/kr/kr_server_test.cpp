// End-to-end: a KrServer on 127.0.0.1 and rm-sim clients over real TCP; the admission tests
// also connect from other loopback addresses (127.0.0.2 and up reach lo without any set-up).
#include "kr/net/kr_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>

#include "kr/server_fixture.h"
#include "rm/rm_client.h"
#include "tools/kr_load/source_address.h"
#include "wire/protocol.h"

namespace kr {
namespace {

using rm::RmClient;

const QString kHost = QStringLiteral("127.0.0.1");

class KrServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        limits_.helloTimeoutMs = 400;
        limits_.unregisteredPerAddress = 3;
        limits_.maxUnsentBytes = 64 * 1024;
        startServer(limits_);
    }
    // A server whose sessions never tick, so what RMs send stays in IncomingCodograms and
    // what is queued for them stays in the queue.
    void startServerWithoutTicks() {
        SessionLimits limits = limits_;
        limits.tickIntervalMs = 3600 * 1000;
        startServer(limits);
    }

    void startServer(const SessionLimits& limits, KrServerOptions options = {}) {
        options.limits = limits;
        options.workDir = dir_.path();
        server_ = std::make_unique<KrServer>(std::move(options));
        QObject::connect(
            server_.get(), &KrServer::logMessage, server_.get(),
            [this](bool error, const QString& text) {
                std::lock_guard lock(logMutex_);
                errors_ += error;
                if (error) errorTexts_ << text;
                lines_ << text;
            },
            Qt::DirectConnection);
        for (int attempt = 0; attempt < 40; ++attempt) {
            const auto port = quint16(20000 + QRandomGenerator::global()->bounded(40000));
            if (server_->start(port)) {
                errors_ = 0;
                return;
            }
        }
        FAIL() << "no free pair of ports";
    }

    int errors() {
        std::lock_guard lock(logMutex_);
        return errors_;
    }
    QStringList errorTexts() {
        std::lock_guard lock(logMutex_);
        return errorTexts_;
    }
    int linesContaining(const QString& part) {
        std::lock_guard lock(logMutex_);
        return int(lines_.filter(part).size());
    }
    ServerState& state() { return server_->state(); }
    quint16 port() const { return server_->rmPort(); }
    bool connected(int rm) { return state().stations.rmConnected(rm); }

    // A client registered as `rm`, once the server has taken it.
    std::unique_ptr<RmClient> registered(int rm) {
        auto client = std::make_unique<RmClient>();
        EXPECT_TRUE(client->connectAndRegister(kHost, port(), rm));
        EXPECT_TRUE(QTest::qWaitFor([&] { return connected(rm); }, 3000)) << "RM " << rm;
        return client;
    }
    void queue(const Codogram& c) {
        std::lock_guard lock(state().outgoing.mutex);
        state().outgoing.items.push_back(c);
    }
    int queuedFor(int rm) {
        std::lock_guard lock(state().outgoing.mutex);
        return int(std::count_if(state().outgoing.items.begin(), state().outgoing.items.end(),
                                 [rm](const Codogram& c) { return c.rm == rm; }));
    }
    int incomingFrom(int rm) {
        std::lock_guard lock(state().incoming.mutex);
        return int(std::count_if(state().incoming.items.begin(), state().incoming.items.end(),
                                 [rm](const Codogram& c) { return c.rm == rm; }));
    }
    SessionLimits limits_;
    QTemporaryDir dir_;
    std::mutex logMutex_;
    int errors_ = 0;
    QStringList errorTexts_;
    QStringList lines_;
    // Last, so that it goes first: its threads log into the members above until it stops.
    std::unique_ptr<KrServer> server_;
};

// A plain client socket that can reset its connection (close with a zero linger time).
class ResettingClient {
public:
    explicit ResettingClient(quint16 port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ResettingClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool send(const QByteArray& bytes) {
        return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    void reset() {
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
};

Codogram Tagged(int rm, int bit) {
    Codogram c;
    c.rm = rm;
    c.set(3, bit);
    return c;
}

TEST_F(KrServerTest, HelloIsExactAndRegistrationTakesOneRmPerNumber) {
    RmClient raw;
    ASSERT_TRUE(raw.connectTo(kHost, port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return raw.socket().bytesAvailable() >= 29; }, 3000));
    EXPECT_EQ(raw.socket().read(29), QByteArray("\x19\x00\x00\x00KR protocol 1.2, hello!\n", 29));
    EXPECT_TRUE(raw.staysSilent(150));  // the hello comes once

    ASSERT_TRUE(raw.sendHello(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(3); }, 3000));

    RmClient duplicate, outOfRange;
    ASSERT_TRUE(duplicate.connectAndRegister(kHost, port(), 3));
    ASSERT_TRUE(outOfRange.connectAndRegister(kHost, port(), 7));
    EXPECT_TRUE(duplicate.staysSilent(300));
    EXPECT_TRUE(outOfRange.staysSilent(10));
    EXPECT_EQ(server_->connectedRms(), (std::array<bool, 5>{false, false, true, false, false}));
    EXPECT_EQ(server_->connectionCount(), 3);
}

TEST_F(KrServerTest, OtherFirstBlockIsRejectedAndClosed) {
    RmClient client;
    ASSERT_TRUE(client.connectTo(kHost, port()));
    ASSERT_TRUE(client.readHello());
    ASSERT_TRUE(client.sendBlock(QByteArray("I am an RM\0", 11)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.socket().bytesAvailable() >= 47; }, 3000));
    EXPECT_EQ(client.socket().read(4), QByteArray("\x2b\x00\x00\x00", 4));
    EXPECT_EQ(client.socket().read(43),
              QByteArray("Unrecognized response, closing connection\n", 43));
    EXPECT_TRUE(client.waitForClosed());
}

TEST_F(KrServerTest, BlocksAreReassembledAcrossAndWithinSegments) {
    startServerWithoutTicks();
    auto rm = registered(3);
    rm->socket().setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray block = EncodeCodogramBlock(Tagged(2, 5), kRmDirection);
    for (char byte : block) {
        ASSERT_TRUE(rm->sendBytes(QByteArray(1, byte)));
        QTest::qWait(1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return incomingFrom(3) == 1; }, 3000));
    {
        std::lock_guard lock(state().incoming.mutex);
        EXPECT_EQ(state().incoming.items.front().words, Tagged(2, 5).words);
    }
    // A keep-going line, two codograms and half of a third in one segment.
    ASSERT_TRUE(rm->sendBytes(EncodeTextBlock(kKeepGoing) + block + block + block.left(60)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return incomingFrom(3) == 3; }, 3000));
    ASSERT_TRUE(rm->sendBytes(block.mid(60)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return incomingFrom(3) == 4; }, 3000));
}

TEST_F(KrServerTest, GarbageAndOversizedHeadersCloseOnlyTheirConnection) {
    auto good = registered(1);
    RmClient http, huge;
    ASSERT_TRUE(http.connectTo(kHost, port()));
    ASSERT_TRUE(huge.connectAndRegister(kHost, port(), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(2); }, 3000));
    ASSERT_TRUE(http.sendBytes("GET / HTTP/1.1\r\nHost: kr\r\n\r\n"));
    ASSERT_TRUE(huge.sendBytes(QByteArray("\xff\xff\xff\x7f", 4)));
    EXPECT_TRUE(http.waitForClosed());
    EXPECT_TRUE(huge.waitForClosed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connected(2); }, 3000));
    EXPECT_GE(errors(), 2);

    queue(Tagged(1, 7));
    const auto received = good->readCodogram();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->words, Tagged(1, 7).words);
    EXPECT_TRUE(connected(1));
}

TEST_F(KrServerTest, SysAnswerListsConnectedRmsAfterItsDelay) {
    auto one = registered(1);
    auto four = registered(4);
    QElapsedTimer clock;
    clock.start();
    const auto answer = rm::QuerySys(kHost, server_->sysPort());
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray("\x01\x00\x00\x01\x00", 5));
    EXPECT_GE(elapsed, 250);  // the answer is delayed, never early

    QFile log(dir_.filePath(QStringLiteral("kr_sys.log")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() > 0; }, 1000));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray journal = log.readAll();
    EXPECT_TRUE(journal.contains("OnAccept\r\nCSysSocket\r\nOnReceive\r\nData:::: get rm list\r\n"))
        << journal.constData();
}

// When the SYS listener goes away, kr_sys.log gets its closing line: every "CSysSocket" (the
// listener and each connection) has its "~~~~CSysSocket".
TEST_F(KrServerTest, SysJournalClosesEverySocketItOpened) {
    ASSERT_TRUE(rm::QuerySys(kHost, server_->sysPort()));
    server_->stop();
    QFile log(dir_.filePath(QStringLiteral("kr_sys.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    EXPECT_EQ(lines.count("CSysSocket\r"), 2);
    EXPECT_EQ(lines.count("~~~~CSysSocket\r"), 2);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "~~~~CSysSocket\r");
}

// A peer's reset is a socket failure, reported with the error number of the failing receive
// (ECONNRESET, 104) in the text for where the connection stood: between blocks (header) or
// within one (data); on the RM and on the SYS port. An orderly close is no error.
TEST_F(KrServerTest, ResetsAreReportedWithTheirErrorNumber) {
    struct Case {
        bool sys;
        QByteArray sent;  // before the reset
        QString expected;
    };
    const QByteArray partial = EncodeCodogramBlock(Tagged(1, 1), kRmDirection).left(50);
    const Case cases[] = {
        {false, EncodeBlock(MakeRmHello(1)),
         "KR socket error while retrieving header\nGetLastError:104"},
        {false, EncodeBlock(MakeRmHello(2)) + partial,
         "KR socket error while retrieving data\nGetLastError:104"},
        {true, {}, "KR [SYS] socket error while retrieving header\nGetLastError:104"},
        {true, EncodeTextBlock(kSysRequest).left(7),
         "KR socket error while retrieving data\nGetLastError:104"},
    };
    for (const Case& c : cases) {
        ResettingClient client(c.sys ? server_->sysPort() : port());
        ASSERT_TRUE(client.connected());
        if (!c.sent.isEmpty()) {
            ASSERT_TRUE(client.send(c.sent));
        }
        QTest::qWait(300);  // the server has taken what was sent
        client.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return errorTexts().contains(c.expected); }, 3000))
            << c.expected.toStdString() << "\ngot: " << errorTexts().join(" | ").toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 0; }, 3000));
    }
    EXPECT_FALSE(connected(1));
    EXPECT_FALSE(connected(2));

    const int before = errors();
    auto rm = registered(3);
    rm->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 0; }, 3000));
    EXPECT_EQ(errors(), before);
}

// A block the server sends to a peer that has reset fails with the send's error number. The
// rejection of a bad first block is sent right after the block is read; the reset follows the
// block at once, so it has nearly always arrived by then (a late one fails the next receive).
TEST_F(KrServerTest, AFailedSendIsReportedWithItsErrorNumber) {
    const auto sendFailed = [&] {
        for (const QString& text : errorTexts()) {
            if (text == "KR socket error: cannot send block\nGetLastError:104" ||
                text == "KR socket error: cannot send block\nGetLastError:32") {
                return true;
            }
        }
        return false;
    };
    for (int attempt = 0; attempt < 10 && !sendFailed(); ++attempt) {
        ResettingClient client(port());
        ASSERT_TRUE(client.connected());
        QTest::qWait(100);  // the hello has gone out
        ASSERT_TRUE(client.send(EncodeTextBlock("I am an RM")));
        client.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 0; }, 3000));
    }
    EXPECT_TRUE(sendFailed()) << errorTexts().join(" | ").toStdString();
}

TEST_F(KrServerTest, EachRmReceivesOnlyItsOwnRecordsAndNoTextsInModeFive) {
    auto three = registered(3);
    auto four = registered(4);
    queue(Tagged(4, 1));
    queue(Tagged(5, 2));
    queue(Tagged(3, 3));
    const auto forThree = three->readCodogram();
    const auto forFour = four->readCodogram();
    ASSERT_TRUE(forThree && forFour);
    EXPECT_EQ(forThree->words, Tagged(3, 3).words);
    EXPECT_EQ(forFour->words, Tagged(4, 1).words);
    EXPECT_TRUE(three->staysSilent(250));  // mode 5: no texts, no markers
    EXPECT_EQ(queuedFor(5), 1);            // RM 5 is not connected: its record waits

    auto five = registered(5);
    const auto forFive = five->readCodogram();
    ASSERT_TRUE(forFive);
    EXPECT_EQ(forFive->words, Tagged(5, 2).words);
}

TEST_F(KrServerTest, EndingSessionDropsItsRecordsAndFreesItsNumber) {
    startServerWithoutTicks();
    auto two = registered(2);
    queue(Tagged(2, 4));
    ASSERT_TRUE(two->sendCodogram(Tagged(9, 9)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return incomingFrom(2) == 1; }, 3000));
    two->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state().stations.find(kRmKind, 2); }, 3000));
    EXPECT_EQ(queuedFor(2), 0);
    EXPECT_EQ(incomingFrom(2), 0);
    auto again = registered(2);
    EXPECT_TRUE(connected(2));
}

TEST_F(KrServerTest, SilentAndStalledClientsAreDisconnected) {
    RmClient silent;
    ASSERT_TRUE(silent.connectTo(kHost, port()));
    EXPECT_TRUE(silent.readHello());
    EXPECT_TRUE(silent.waitForClosed(3000));  // hello timeout 400 ms

    auto stalled = registered(1);
    stalled->socket().setReadBufferSize(16);
    // Keep the queue busy for RM 1 until the server gives up on it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 100; ++i) queue(Tagged(1, 0));
            return !connected(1);
        },
        5000));
    EXPECT_LT(queuedFor(1) * 128, 4 * 1024 * 1024);
}

TEST_F(KrServerTest, StopClosesEveryConnectionAndBindFailureIsReported) {
    auto one = registered(1);
    RmClient other;
    ASSERT_TRUE(other.connectTo(kHost, port()));
    KrServer second;
    QString error;
    EXPECT_FALSE(second.start(port(), &error));
    EXPECT_TRUE(error.contains(QString::number(port()))) << error.toStdString();
    EXPECT_FALSE(second.isListening());

    server_->stop();
    EXPECT_EQ(server_->connectionCount(), 0);
    EXPECT_TRUE(one->waitForClosed());
    EXPECT_TRUE(other.waitForClosed());
    EXPECT_FALSE(connected(1));
}

// A connection from the loopback address `source` to `host`:`port`, once it is made or has
// failed (a connection the server resets at once may fail before it is handed over).
std::unique_ptr<QTcpSocket> ConnectFrom(const QString& source, const QString& host, quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    auto done = std::make_shared<bool>(false);
    krload::ConnectFrom(*socket, QHostAddress(source), QHostAddress(host), port,
                        [done](bool) { *done = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 3000));
    return socket;
}

int Closed(const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
    return int(std::count_if(sockets.begin(), sockets.end(), [](const auto& s) {
        return s->state() == QAbstractSocket::UnconnectedState;
    }));
}

const QHostAddress kFlooder(QStringLiteral("127.0.0.2"));

TEST_F(KrServerTest, IdleFloodFromOneAddressLocksNobodyElseOut) {
    SessionLimits limits;  // the shipped places; the flood would hold them for 30 s
    limits.helloTimeoutMs = 30000;
    startServer(limits);
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(ConnectFrom(kFlooder.toString(), kHost, port()));
        flood.push_back(ConnectFrom(kFlooder.toString(), kHost, server_->sysPort()));
    }
    const int held = limits.unregisteredPerAddress;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(flood) == 80 - 2 * held; }, 5000))
        << Closed(flood);
    EXPECT_EQ(server_->countedFrom(Channel::Rm, kFlooder), held);
    EXPECT_EQ(server_->countedFrom(Channel::Sys, kFlooder), held);

    // An RM and a SYS client from 127.0.0.1 are served at once.
    RmClient rm;
    ASSERT_TRUE(rm.connectTo(kHost, port()));
    EXPECT_TRUE(rm.readHello(1000));
    ASSERT_TRUE(rm.sendHello(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(2); }, 1000));
    EXPECT_EQ(server_->countedFrom(Channel::Rm, QHostAddress(kHost)), 0);  // registered
    const auto answer = rm::QuerySys(kHost, server_->sysPort(), 1000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray("\x00\x01\x00\x00\x00", 5));

    // 72 refusals, but only the first few are logged one by one.
    const int logged = linesContaining(QStringLiteral("connection refused"));
    EXPECT_GE(logged, 1);
    EXPECT_LE(logged, 10);
    EXPECT_GE(linesContaining(QStringLiteral("[127.0.0.2:")), 1);
    // kr_sys.log journals the admitted SYS connections only.
    QFile journal(dir_.filePath(QStringLiteral("kr_sys.log")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll().count("OnAccept"), held + 1);
}

TEST_F(KrServerTest, RegisteredRmsNeedNoPlaceAndStayWhenThePlacesAreFull) {
    SessionLimits limits;
    limits.helloTimeoutMs = 30000;
    limits.unregisteredPerAddress = 2;
    limits.rmPortUnregistered = 3;
    startServer(limits);
    std::vector<std::unique_ptr<RmClient>> rms;
    for (int rm = 1; rm <= 3; ++rm) rms.push_back(registered(rm));

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (const char* source : {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.3", "127.0.0.4"})
        idle.push_back(ConnectFrom(QString::fromLatin1(source), kHost, port()));
    // The third from 127.0.0.1 has no place (two per address); 127.0.0.4 finds the port's
    // three places taken and gets the one of 127.0.0.1's oldest, the biggest holder's. The
    // registered RMs (also from 127.0.0.1) keep theirs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(idle) == 2; }, 3000));
    EXPECT_EQ(idle[2]->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(idle[0]->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(idle[4]->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(linesContaining(QStringLiteral("to make room for 127.0.0.4:")), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 6; }, 3000));

    // A place given back by a registration is free again.
    ASSERT_TRUE(idle[3]->write(EncodeBlock(MakeRmHello(4))) > 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(4); }, 3000));
    auto late = ConnectFrom(QStringLiteral("127.0.0.4"), kHost, port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 7; }, 3000));
    EXPECT_EQ(late->state(), QAbstractSocket::ConnectedState);

    queue(Tagged(1, 6));
    const auto received = rms[0]->readCodogram();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->words, Tagged(1, 6).words);
    for (int rm = 1; rm <= 4; ++rm) EXPECT_TRUE(connected(rm)) << rm;
}

// The shipped places, full of idle connections from four addresses on both ports: a
// newcomer from a quiet address takes the place of the oldest connection of the biggest
// holder and is served; the flood only shrinks by as many as came.
TEST_F(KrServerTest, IdleFloodFromManyAddressesStillServesAQuietOne) {
    SessionLimits limits;
    limits.helloTimeoutMs = 30000;
    startServer(limits);
    std::vector<std::unique_ptr<QTcpSocket>> rmFlood, sysFlood;
    const QStringList flooders = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                  QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")};
    for (const QString& from : flooders) {
        for (int i = 0; i < limits.rmPortUnregistered / 4; ++i) {
            rmFlood.push_back(ConnectFrom(from, kHost, port()));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return server_->countedFrom(Channel::Rm, QHostAddress(from)) == i + 1; },
                3000));
        }
        for (int i = 0; i < limits.sysPortConnections / 4; ++i) {
            sysFlood.push_back(ConnectFrom(from, kHost, server_->sysPort()));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return server_->countedFrom(Channel::Sys, QHostAddress(from)) == i + 1; },
                3000));
        }
    }
    EXPECT_EQ(Closed(rmFlood) + Closed(sysFlood), 0);

    RmClient rm;
    ASSERT_TRUE(rm.connectTo(kHost, port()));
    EXPECT_TRUE(rm.readHello(3000));
    ASSERT_TRUE(rm.sendHello(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(2); }, 3000));
    const auto answer = rm::QuerySys(kHost, server_->sysPort(), 3000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray("\x00\x01\x00\x00\x00", 5));

    // Of four holding as many, the first to come (127.0.0.2) gave its oldest on each port.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Closed(rmFlood) == 1 && Closed(sysFlood) == 1; }, 3000));
    EXPECT_EQ(rmFlood.front()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(sysFlood.front()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(server_->countedFrom(Channel::Rm, QHostAddress(flooders[0])),
              limits.rmPortUnregistered / 4 - 1);
    EXPECT_EQ(linesContaining(QStringLiteral("to make room for 127.0.0.1:")), 2);
}

// Connections that never register are logged a few at a time: a crowd of them cannot push
// the real events out of the log. What was held back is summed up (here when it stops).
TEST_F(KrServerTest, LinesOfUnregisteredConnectionsAreRateLimited) {
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int host = 2; host <= 9; ++host) {
        for (int i = 0; i < 3; ++i)
            idle.push_back(ConnectFrom(QStringLiteral("127.0.0.%1").arg(host), kHost, port()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Closed(idle) == int(idle.size()); }, 10000));
    auto rm = registered(1);  // a registration is always logged
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->connectionCount() == 1; }, 3000));
    EXPECT_LE(linesContaining(QStringLiteral("RM connection accepted")) +
                  linesContaining(QStringLiteral("no valid hello")) +
                  linesContaining(QStringLiteral("RM connection closed")),
              10);
    EXPECT_EQ(linesContaining(QStringLiteral("RM 1 registered")), 1);
    server_->stop();
    EXPECT_EQ(linesContaining(QStringLiteral("lines of connections that had not registered")), 1);
}

// SYS clients that poll for good from six addresses hold all 24 places; a seventh address
// is still answered.
TEST_F(KrServerTest, PollingSysClientsGiveUpAPlaceToANewcomer) {
    SessionLimits limits;
    limits.helloTimeoutMs = 1000;  // no longer applies to a client that has asked
    startServer(limits);
    std::vector<std::unique_ptr<QTcpSocket>> pollers;
    for (int i = 0; i < limits.sysPortConnections; ++i) {
        const QString from = QStringLiteral("127.0.0.%1").arg(2 + i % 6);
        pollers.push_back(ConnectFrom(from, kHost, server_->sysPort()));
        QTcpSocket& poller = *pollers.back();
        ASSERT_GT(poller.write(EncodeTextBlock(kSysRequest)), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return poller.bytesAvailable() >= 5; }, 3000)) << i;
        poller.readAll();
    }
    QTest::qWait(1200);  // past the hello timeout: every poller stays
    EXPECT_EQ(Closed(pollers), 0);
    QString error;
    const auto answer =
        rm::QuerySys(QStringLiteral("127.0.0.1"), server_->sysPort(), 10000, &error);
    ASSERT_TRUE(answer) << qPrintable(error);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Closed(pollers) == 1; }, 3000));
    // The one that made room is the oldest of its address (the first six are each one's).
    const auto gone = std::find_if(pollers.begin(), pollers.end(), [](const auto& p) {
        return p->state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_LT(gone - pollers.begin(), 6);
}

// Five workstations behind one address connect together and answer their hello late (after
// an operator's prompt): all five register with the shipped places.
TEST_F(KrServerTest, FiveLateAnsweringRmsFromOneAddressAreAllAdmitted) {
    SessionLimits limits;
    limits.helloTimeoutMs = 30000;
    startServer(limits);
    const QString from = QStringLiteral("127.0.0.3");
    std::vector<std::unique_ptr<QTcpSocket>> rms;
    for (int rm = 1; rm <= 5; ++rm) {
        rms.push_back(ConnectFrom(from, kHost, port()));
        QTcpSocket& socket = *rms.back();
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 3000)) << rm;
    }
    EXPECT_EQ(server_->countedFrom(Channel::Rm, QHostAddress(from)), 5);
    for (int rm = 1; rm <= 5; ++rm)
        ASSERT_GT(rms[size_t(rm - 1)]->write(EncodeBlock(MakeRmHello(rm))), 0);
    for (int rm = 1; rm <= 5; ++rm)
        EXPECT_TRUE(QTest::qWaitFor([&] { return connected(rm); }, 3000)) << rm;
    EXPECT_EQ(Closed(rms), 0);
    EXPECT_EQ(server_->countedFrom(Channel::Rm, QHostAddress(from)), 0);
}

// A SYS client that half-closes its side after the request still gets the answer, then the
// server closes.
TEST_F(KrServerTest, SysClientThatHalfClosesAfterItsRequestIsAnswered) {
    auto rm = registered(4);
    auto client = ConnectFrom(kHost, kHost, server_->sysPort());
    ASSERT_EQ(client->state(), QAbstractSocket::ConnectedState);
    ASSERT_GT(client->write(EncodeTextBlock(kSysRequest)), 0);
    ASSERT_TRUE(client->waitForBytesWritten(3000));
    ASSERT_EQ(::shutdown(int(client->socketDescriptor()), SHUT_WR), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->bytesAvailable() >= 5; }, 3000));
    EXPECT_EQ(client->read(5), QByteArray("\x00\x00\x00\x01\x00", 5));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return client->state() == QAbstractSocket::UnconnectedState; }, 3000));
}

TEST_F(KrServerTest, AllowListServesOnlyItsNetworks) {
    KrServerOptions options;
    options.allow = *ParseAllowList({QStringLiteral("127.0.0.1/32,fd00::/64")});
    startServer(SessionLimits{}, options);
    for (const quint16 p : {port(), server_->sysPort()}) {
        auto outsider = ConnectFrom(kFlooder.toString(), kHost, p);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return outsider->state() == QAbstractSocket::UnconnectedState; }, 3000));
        EXPECT_EQ(outsider->bytesAvailable(), 0);  // no hello, no answer
    }
    EXPECT_EQ(linesContaining(QStringLiteral("not in the allowed networks")), 2);
    EXPECT_EQ(linesContaining(QStringLiteral("[127.0.0.2:")), 2);

    auto rm = registered(3);
    const auto answer = rm::QuerySys(kHost, server_->sysPort());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QByteArray("\x00\x00\x01\x00\x00", 5));
}

TEST_F(KrServerTest, ListensOnlyOnTheGivenAddresses) {
    KrServerOptions options;
    options.listen = {QHostAddress(kHost)};
    startServer(SessionLimits{}, options);
    for (const quint16 p : {port(), server_->sysPort()}) {
        QTcpSocket elsewhere;
        elsewhere.connectToHost(kFlooder, p);
        EXPECT_FALSE(elsewhere.waitForConnected(3000)) << p;
        EXPECT_EQ(elsewhere.error(), QAbstractSocket::ConnectionRefusedError);
    }
    auto rm = registered(1);
    EXPECT_TRUE(rm::QuerySys(kHost, server_->sysPort()));
    EXPECT_GE(linesContaining(QStringLiteral("on 127.0.0.1")), 1);
}

// The ports are taken at once and listened on only after the bind wait: a second server is
// refused straight away, an RM that comes early is turned away, one that comes after is served.
TEST(KrServerBindWaitTest, PortsAreTakenAtOnceAndListenedOnAfterTheWait) {
    QTemporaryDir dir;
    KrServerOptions options;
    options.workDir = dir.path();
    options.listen = {QHostAddress(QHostAddress::LocalHost)};
    options.bindWaitMs = 300;
    KrServer server(options);
    QStringList lines;
    QObject::connect(&server, &KrServer::logMessage, &server,
                     [&](bool, const QString& text) { lines << text; });
    ASSERT_TRUE(test::StartOnFreePort(server));
    const quint16 port = server.rmPort();
    EXPECT_FALSE(server.isListening());

    KrServer second;
    QString error;
    EXPECT_FALSE(second.start(port, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot listen for RMs on port")))
        << error.toStdString();

    QTcpSocket early;
    early.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    EXPECT_FALSE(early.waitForConnected(100));

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.isListening(); }, 3000));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("listening for RMs on port")));
    RmClient rm;
    EXPECT_TRUE(rm.connectAndRegister(kHost, port, 1));
    EXPECT_TRUE(rm::QuerySys(kHost, quint16(port + 1)).has_value());

    // Closed by the server, the connections linger on the port; a restart takes it back.
    server.stop();
    EXPECT_TRUE(rm.waitForClosed());
    KrServer restarted(options);
    EXPECT_TRUE(restarted.start(port, &error)) << error.toStdString();
}

}  // namespace
}  // namespace kr
