// The admission rules without sockets: networks and their parser, the allow-list, places per
// address and per port, and the rate-limited refusal log.
#include "kr/net/admission.h"

#include <gtest/gtest.h>

namespace kr {
namespace {

QHostAddress A(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}

TEST(NetworkTest, ParsesAddressesAndRangesOfBothFamilies) {
    const struct {
        const char* text;
        const char* shown;
    } good[] = {
        {"10.1.2.3", "10.1.2.3/32"},
        {"10.0.0.0/8", "10.0.0.0/8"},
        {"0.0.0.0/0", "0.0.0.0/0"},
        {"fd00::/64", "fd00::/64"},
        {"::1", "::1/128"},
        {"::/0", "::/0"},
        {"::ffff:10.0.0.0/104", "10.0.0.0/8"},  // an IPv4-mapped range is the IPv4 one
    };
    for (const auto& g : good) {
        const auto network = ParseNetwork(QString::fromLatin1(g.text));
        ASSERT_TRUE(network) << g.text;
        EXPECT_EQ(network->toString(), QString::fromLatin1(g.shown)) << g.text;
    }
}

TEST(NetworkTest, RefusesMalformedInputWithAReason) {
    for (const char* bad :
         {"", "10.0.0", "127.1", "10.0.0.256", "10.0.0.1.5", "0x7f.0.0.1", "10.0.0.0/33",
          "10.0.0.0/", "10.0.0.0/-1", "10.0.0.0/+8", "10.0.0.0/8/8", "fd00::/129", "fe80::1%eth0",
          "host.example", "10.0.0.0 /8", "::g"}) {
        QString error;
        EXPECT_FALSE(ParseNetwork(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    QString error;
    EXPECT_FALSE(ParseNetwork(QStringLiteral("192.168.1.7/24"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("did you mean 192.168.1.0/24"))) << qPrintable(error);
    EXPECT_FALSE(ParseNetwork(QStringLiteral("fd00::1/64"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fd00::/64"))) << qPrintable(error);
}

TEST(AllowListTest, CommasAndRepeatedValuesMatchPeersOfEitherForm) {
    const auto allow =
        ParseAllowList({QStringLiteral("10.0.0.0/8, 192.168.1.7"), QStringLiteral("fd00:1::/32")});
    ASSERT_TRUE(allow);
    EXPECT_EQ(allow->networks().size(), 3u);
    EXPECT_TRUE(allow->allows(A("10.255.0.1")));
    EXPECT_TRUE(allow->allows(A("::ffff:10.9.9.9")));  // an IPv4 peer on a dual-stack listener
    EXPECT_TRUE(allow->allows(A("192.168.1.7")));
    EXPECT_FALSE(allow->allows(A("192.168.1.8")));
    EXPECT_FALSE(allow->allows(A("11.0.0.1")));
    EXPECT_TRUE(allow->allows(A("fd00:1:ffff::5")));
    EXPECT_FALSE(allow->allows(A("fd00:2::5")));
    EXPECT_FALSE(allow->allows(A("::ffff:11.0.0.1")));

    const auto everyone = ParseAllowList({});
    ASSERT_TRUE(everyone);
    EXPECT_TRUE(everyone->servesEveryone());
    EXPECT_TRUE(everyone->allows(A("203.0.113.9")));

    QString error;
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8,,11.0.0.0/8")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("empty"))) << qPrintable(error);
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8"), QString()}, &error));
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8,nonsense")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("'nonsense'"))) << qPrintable(error);
}

TEST(ListenAddressTest, TakesNumericAddressesOnly) {
    EXPECT_EQ(ParseListenAddress(QStringLiteral("127.0.0.1")), A("127.0.0.1"));
    EXPECT_EQ(ParseListenAddress(QStringLiteral("[::1]")), A("::1"));
    EXPECT_EQ(ParseListenAddress(QStringLiteral("0.0.0.0")), A("0.0.0.0"));
    for (const char* bad : {"", "localhost", "127.1", "[::1", "10.0.0.0/8", "1.2.3.4:80"}) {
        QString error;
        EXPECT_FALSE(ParseListenAddress(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(AdmissionTest, CountsUnregisteredConnectionsPerAddressAndPort) {
    SessionLimits limits;
    limits.unregisteredPerAddress = 2;
    limits.rmPortUnregistered = 3;
    limits.sysPortConnections = 3;
    Admission admission(limits);
    QString why;
    const auto a1 = admission.admit(Channel::Rm, A("::ffff:10.0.0.1"), &why);
    const auto a2 = admission.admit(Channel::Rm, A("10.0.0.1"), &why);
    ASSERT_TRUE(a1 && a2);
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.1"), &why));  // mapped is the same peer
    EXPECT_TRUE(why.contains(QStringLiteral("2 connections from this address"))) << qPrintable(why);
    // The SYS port has places of its own.
    EXPECT_TRUE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));
    EXPECT_TRUE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));
    EXPECT_FALSE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));

    // The RM port's budget: one more place, for anyone.
    ASSERT_TRUE(admission.admit(Channel::Rm, A("10.0.0.2"), &why));
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.3"), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("3 connections on the RM port"))) << qPrintable(why);

    // A registered RM gives its place back, for its address and the port, and keeps its own.
    admission.registered(*a1);
    admission.registered(*a1);
    EXPECT_EQ(admission.counted(Channel::Rm, A("10.0.0.1")), 1);
    const auto a3 = admission.admit(Channel::Rm, A("10.0.0.3"), &why);
    ASSERT_TRUE(a3);
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.4"), &why));
    admission.closed(*a3);
    admission.closed(*a1);  // registered and closed: nothing changes
    EXPECT_TRUE(admission.admit(Channel::Rm, A("10.0.0.4"), &why));
    admission.closed(*a2);
    EXPECT_EQ(admission.counted(Channel::Rm, A("10.0.0.1")), 0);
    EXPECT_EQ(admission.counted(Channel::Sys, A("10.0.0.1")), 2);
}

TEST(AdmissionTest, AllowListRefusesBeforeAnyCounting) {
    Admission admission(SessionLimits{}, *ParseAllowList({QStringLiteral("127.0.0.1/32")}));
    QString why;
    EXPECT_FALSE(admission.admit(Channel::Sys, A("127.0.0.2"), &why));
    EXPECT_EQ(why, QStringLiteral("not in the allowed networks"));
    EXPECT_EQ(admission.counted(Channel::Sys, A("127.0.0.2")), 0);
    EXPECT_TRUE(admission.admit(Channel::Rm, A("::ffff:127.0.0.1"), &why));
}

TEST(RefusalLogTest, ABurstThenOneSummaryPerWindow) {
    RefusalLog log(3, 10000);
    int shown = 0;
    for (int i = 0; i < 50; ++i)
        shown += int(log.refused(1000 + i, QStringLiteral("r%1").arg(i)).size());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(log.summaryDueMs(), 11000);
    EXPECT_FALSE(log.summary(10999));
    const auto summary = log.summary(11000);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->startsWith(QStringLiteral("47 more connections refused in 10 s")))
        << qPrintable(*summary);
    EXPECT_TRUE(summary->endsWith(QStringLiteral("r49")));
    EXPECT_FALSE(log.summary(20000));
    EXPECT_FALSE(log.summaryDueMs());

    // A new window logs again; a summary still due comes first.
    EXPECT_EQ(log.refused(30000, QStringLiteral("a")), QStringList{QStringLiteral("a")});
    for (const char* l : {"b", "c", "d"}) log.refused(30001, QString::fromLatin1(l));
    const QStringList lines = log.refused(45000, QStringLiteral("e"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1 more"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("e"));
}

}  // namespace
}  // namespace kr
