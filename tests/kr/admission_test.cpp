// The admission rules without sockets: networks and their parser, the allow-list, places per
// address and per port, and the rate-limited refusal log.
#include "kr/net/admission.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kr {
namespace {

// Builds a peer address from text, whether IPv4, IPv6 or IPv4-mapped.
QHostAddress A(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}

TEST(NetworkTest, ParsesAddressesAndRangesOfBothFamilies) {
    // Each parsed text with its canonical form: a lone address gets a full-length prefix (/32 or
    // /128), and a mapped range is shown as IPv4 with 96 taken off its prefix, so /104 becomes /8.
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
        {"::ffff:0.0.0.0/96", "0.0.0.0/0"},
        {"::/96", "::/96"},  // not mapped: no IPv4 peer is in it
        {"::/127", "::/127"},
    };
    for (const auto& g : good) {
        const auto network = ParseNetwork(QString::fromLatin1(g.text));
        // ASSERT stops the test at the first text that fails to parse, before its optional is
        // dereferenced.
        ASSERT_TRUE(network) << g.text;
        EXPECT_EQ(network->toString(), QString::fromLatin1(g.shown)) << g.text;
    }
}

TEST(NetworkTest, RefusesMalformedInputWithAReason) {
    // Every one of these must fail with a non-empty reason: shortened or hex dotted forms, octets
    // or prefixes out of range, signed or empty prefixes, zoned IPv6, host names and embedded
    // spaces.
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
    // Commas inside one value and several values both add networks, giving three here.
    const auto allow =
        ParseAllowList({QStringLiteral("10.0.0.0/8, 192.168.1.7"), QStringLiteral("fd00:1::/32")});
    ASSERT_TRUE(allow);
    EXPECT_EQ(allow->networks().size(), 3u);
    EXPECT_TRUE(allow->allows(A("10.255.0.1")));
    // A mapped peer is matched against the IPv4 networks as if it were plain IPv4.
    EXPECT_TRUE(allow->allows(A("::ffff:10.9.9.9")));  // an IPv4 peer on a dual-stack listener
    EXPECT_TRUE(allow->allows(A("192.168.1.7")));
    EXPECT_FALSE(allow->allows(A("192.168.1.8")));
    EXPECT_FALSE(allow->allows(A("11.0.0.1")));
    EXPECT_TRUE(allow->allows(A("fd00:1:ffff::5")));
    EXPECT_FALSE(allow->allows(A("fd00:2::5")));
    EXPECT_FALSE(allow->allows(A("::ffff:11.0.0.1")));
    // None of these IPv6 ranges admits an IPv4 peer in either form, not even ::/0, whose addresses
    // include the mapped ones numerically.
    for (const char* range : {"::/96", "::/0", "::/127"}) {
        const auto v6 = ParseAllowList({QString::fromLatin1(range)});
        ASSERT_TRUE(v6) << range;
        EXPECT_FALSE(v6->allows(A("10.1.2.3"))) << range;
        EXPECT_FALSE(v6->allows(A("::ffff:10.1.2.3"))) << range;
    }

    // An empty list admits every peer.
    const auto everyone = ParseAllowList({});
    ASSERT_TRUE(everyone);
    EXPECT_TRUE(everyone->servesEveryone());
    EXPECT_TRUE(everyone->allows(A("203.0.113.9")));

    QString error;
    // Each of an empty item between commas, an empty value and an unparsable item fails the whole
    // list; the error quotes the bad item.
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8,,11.0.0.0/8")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("empty"))) << qPrintable(error);
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8"), QString()}, &error));
    EXPECT_FALSE(ParseAllowList({QStringLiteral("10.0.0.0/8,nonsense")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("'nonsense'"))) << qPrintable(error);
}

TEST(ListenAddressTest, TakesNumericAddressesOnly) {
    EXPECT_EQ(ParseListenAddress(QStringLiteral("127.0.0.1")), A("127.0.0.1"));
    // Brackets are accepted around IPv6, and a zone id is accepted here, which ParseNetwork
    // refuses.
    EXPECT_EQ(ParseListenAddress(QStringLiteral("[::1]")), A("::1"));
    EXPECT_EQ(ParseListenAddress(QStringLiteral("0.0.0.0")), A("0.0.0.0"));
    EXPECT_TRUE(ParseListenAddress(QStringLiteral("fe80::1%eth0")));
    // The ten characters include an embedded NUL, which is refused rather than cutting the text
    // short at "::1".
    EXPECT_FALSE(ParseListenAddress(QString::fromUtf8("::1\0garbage", 10)));
    for (const char* bad : {"", "localhost", "127.1", "[::1", "10.0.0.0/8", "1.2.3.4:80",
                            "fe80::1%/60", "fe80::1%", "fe80::1%eth 0", "::1 "}) {
        QString error;
        EXPECT_FALSE(ParseListenAddress(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

// Small limits make each bound easy to reach: 2 per address, 3 RM places and 3 SYS places.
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
    // a1 (mapped) and a2 (plain) count as one address holding 2, so a third connection is refused
    // by the per-address bound.
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.1"), &why));  // mapped is the same peer
    EXPECT_TRUE(why.contains(QStringLiteral("2 connections from this address"))) << qPrintable(why);
    // The SYS port has places of its own.
    EXPECT_TRUE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));
    EXPECT_TRUE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));
    EXPECT_FALSE(admission.admit(Channel::Sys, A("10.0.0.1"), &why));

    // The RM port's budget: one more place, for anyone; then a newcomer from a quiet address
    // takes the place of the oldest connection of the address that holds the most.
    ASSERT_TRUE(admission.admit(Channel::Rm, A("10.0.0.2"), &why));
    Admission::Ticket evicted = 0;
    const auto a3 = admission.admit(Channel::Rm, A("10.0.0.3"), &why, &evicted);
    ASSERT_TRUE(a3);
    EXPECT_EQ(evicted, *a1);
    EXPECT_EQ(admission.counted(Channel::Rm, A("10.0.0.1")), 1);
    // Every address holds one place now: none holds more than the newcomer's own.
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.3"), &why, &evicted));
    // A refusal writes 0 into evicted, even when a caller passed in another value.
    EXPECT_EQ(evicted, 0u);
    EXPECT_TRUE(why.contains(QStringLiteral("3 connections on the RM port"))) << qPrintable(why);

    // A registered RM gives its place back, for its address and the port, and keeps its own.
    admission.registered(*a2);
    // The repeated call and the call for the already evicted a1 must not lower any count a second
    // time.
    admission.registered(*a2);
    admission.registered(*a1);  // evicted: nothing changes
    EXPECT_EQ(admission.counted(Channel::Rm, A("10.0.0.1")), 0);
    const auto a4 = admission.admit(Channel::Rm, A("10.0.0.4"), &why, &evicted);
    ASSERT_TRUE(a4);
    EXPECT_EQ(evicted, 0u);
    EXPECT_FALSE(admission.admit(Channel::Rm, A("10.0.0.4"), &why));
    admission.closed(*a4);
    admission.closed(*a2);  // registered and closed: nothing changes
    admission.closed(*a1);  // evicted and closed: nothing changes
    EXPECT_TRUE(admission.admit(Channel::Rm, A("10.0.0.4"), &why));
    EXPECT_EQ(admission.counted(Channel::Rm, A("10.0.0.1")), 0);
    // No RM-port event has touched the two SYS places of 10.0.0.1.
    EXPECT_EQ(admission.counted(Channel::Sys, A("10.0.0.1")), 2);
}

// One decision each: the connections already held (in the order they came, some registered),
// then one newcomer. When a port is full, the address that holds the most gives its oldest
// place up, unless the newcomer's own address holds as many.
struct DecisionCase {
    const char* name;
    Channel channel;
    // perAddress and budget become the limits of the channel under test; the loop gives the other
    // port 100 places.
    int perAddress;
    int budget;
    std::vector<const char*> held;
    std::vector<int> registeredOnes;  // indexes into held
    const char* newcomer;
    bool admitted;
    int evicted;                          // index into held; -1: nobody
    std::vector<int> requestedOnes = {};  // SYS connections that sent a request
};

const DecisionCase kDecisions[] = {
    {"room left: no one is closed",
     Channel::Rm,
     8,
     4,
     {"10.0.0.1", "10.0.0.2"},
     {},
     "10.0.0.3",
     true,
     -1},
    {"full from many addresses: the biggest holder's oldest goes",
     Channel::Rm,
     8,
     6,
     {"10.0.0.1", "10.0.0.2", "10.0.0.2", "10.0.0.3", "10.0.0.2", "10.0.0.3"},
     {},
     "10.0.0.9",
     true,
     1},
    {"two hold the most: the one with the older connection gives",
     Channel::Rm,
     8,
     4,
     {"10.0.0.2", "10.0.0.1", "10.0.0.1", "10.0.0.2"},
     {},
     "10.0.0.9",
     true,
     0},
    {"newcomer's address holds one fewer than the biggest",
     Channel::Rm,
     8,
     3,
     {"10.0.0.1", "10.0.0.1", "10.0.0.2"},
     {},
     "10.0.0.2",
     true,
     0},
    {"newcomer's address holds as many as any: refused",
     Channel::Rm,
     8,
     4,
     {"10.0.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.2"},
     {},
     "10.0.0.1",
     false,
     -1},
    {"its own address at the per-address bound: refused",
     Channel::Rm,
     2,
     8,
     {"10.0.0.1", "10.0.0.1"},
     {},
     "10.0.0.1",
     false,
     -1},
    {"registered RMs neither count nor give their place",
     Channel::Rm,
     8,
     2,
     {"10.0.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.3"},
     {0, 1},
     "10.0.0.4",
     true,
     2},
    {"five RMs behind one address, none answered yet: all in",
     Channel::Rm,
     8,
     32,
     {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1"},
     {},
     "10.0.0.1",
     true,
     -1},
    {"SYS: six addresses hold every place for good; a seventh gets one",
     Channel::Sys,
     8,
     24,
     {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6",
      "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6",
      "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6",
      "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"},
     {},
     "10.0.0.7",
     true,
     0},
    {"SYS: one waiting for its answer keeps its place while an idle one can go",
     Channel::Sys,
     8,
     3,
     {"10.0.0.1", "10.0.0.1", "10.0.0.2"},
     {},
     "10.0.0.3",
     true,
     1,
     {0}},
    {"SYS: the idle ones' address holds no more than the newcomer's",
     Channel::Sys,
     8,
     3,
     {"10.0.0.1", "10.0.0.1", "10.0.0.2"},
     {},
     "10.0.0.2",
     true,
     0,
     {0, 1}},
    {"SYS: every place waiting for an answer: the biggest holder's oldest",
     Channel::Sys,
     8,
     3,
     {"10.0.0.1", "10.0.0.2", "10.0.0.2"},
     {},
     "10.0.0.3",
     true,
     1,
     {0, 1, 2}},
    {"SYS: an RM-port crowd takes no SYS place", Channel::Sys, 8, 1, {}, {}, "10.0.0.1", true, -1},
};

TEST(AdmissionTest, DecisionsWhenThePortIsFull) {
    for (const DecisionCase& c : kDecisions) {
        SCOPED_TRACE(c.name);
        SessionLimits limits;
        limits.unregisteredPerAddress = c.perAddress;
        // The idle port gets 100 places, so the three connections opened on it below always fit.
        limits.rmPortUnregistered = c.channel == Channel::Rm ? c.budget : 100;
        limits.sysPortConnections = c.channel == Channel::Sys ? c.budget : 100;
        Admission admission(limits);
        QString why;
        std::vector<Admission::Ticket> tickets;
        for (const char* peer : c.held) {
            const auto ticket = admission.admit(c.channel, A(peer), &why);
            ASSERT_TRUE(ticket) << peer << ": " << qPrintable(why);
            tickets.push_back(*ticket);
            // The flags are applied right after each admit, so a held index names the ticket just
            // issued.
            if (std::ranges::count(c.registeredOnes, int(tickets.size() - 1)) > 0)
                admission.registered(*ticket);
            if (std::ranges::count(c.requestedOnes, int(tickets.size() - 1)) > 0)
                admission.requested(*ticket);
        }
        // Another port's crowd changes nothing here.
        const Channel other = c.channel == Channel::Rm ? Channel::Sys : Channel::Rm;
        // Three connections on the other port must not change the decision on this one.
        for (const char* peer : {"10.0.1.1", "10.0.1.2", "10.0.1.3"})
            ASSERT_TRUE(admission.admit(other, A(peer), &why));

        // A sentinel that admit must overwrite, with 0 when nobody is evicted.
        Admission::Ticket evicted = 12345;
        const auto ticket = admission.admit(c.channel, A(c.newcomer), &why, &evicted);
        EXPECT_EQ(bool(ticket), c.admitted) << qPrintable(why);
        EXPECT_EQ(evicted, c.evicted < 0 ? 0u : tickets[size_t(c.evicted)]);
        if (c.evicted >= 0) {
            // The evicted one no longer counts; its close later changes nothing.
            const QHostAddress from = A(c.held[size_t(c.evicted)]);
            // The evicted place has already been released, so closing its ticket leaves the count
            // as it is.
            const int before = admission.counted(c.channel, from);
            admission.closed(evicted);
            EXPECT_EQ(admission.counted(c.channel, from), before);
            EXPECT_TRUE(why.contains(QStringLiteral("holds the most"))) << qPrintable(why);
        }
    }
}

// A flood from more addresses than the port has places: every flooder holds one place at most,
// as does a quiet client, and the flood keeps reconnecting. The quiet client's place is never
// the one given up, however long it takes to answer the hello.
TEST(AdmissionTest, AQuietClientKeepsItsPlaceUnderAFloodFromManyAddresses) {
    // 59 flooder addresses against 32 places, with the per-address bound left at its default.
    SessionLimits limits;
    limits.rmPortUnregistered = 32;
    Admission admission(limits);
    QString why;
    const auto flooder = [](int i) {
        return QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
    };
    std::optional<Admission::Ticket> quiet;
    for (int round = 0; round < 20; ++round) {
        // The quiet client arrives in round 3, when the flood has already filled the port.
        if (round == 3) {
            quiet = admission.admit(Channel::Rm, A("127.0.0.1"), &why);
            ASSERT_TRUE(quiet) << qPrintable(why);
        }
        for (int i = 0; i < 59; ++i) {
            Admission::Ticket evicted = 0;
            // Whether a flooder is admitted does not matter here; only the eviction is checked.
            admission.admit(Channel::Rm, flooder(i), &why, &evicted);
            // Stops at the first round and flooder whose admission evicted the quiet ticket.
            ASSERT_FALSE(quiet && evicted == *quiet) << "round " << round << ", flooder " << i;
        }
    }
    // After all 20 rounds the quiet address still holds exactly its one place.
    EXPECT_EQ(admission.counted(Channel::Rm, A("127.0.0.1")), 1);
}

TEST(AdmissionTest, ShippedLimitsAdmitFiveRmsFromOneAddressBeforeTheyAnswer) {
    Admission admission{SessionLimits{}};
    QString why;
    // The default limits admit five unregistered RMs from one address.
    for (int rm = 1; rm <= 5; ++rm)
        EXPECT_TRUE(admission.admit(Channel::Rm, A("192.168.1.7"), &why)) << qPrintable(why);
}

TEST(AdmissionTest, AllowListRefusesBeforeAnyCounting) {
    Admission admission(SessionLimits{}, *ParseAllowList({QStringLiteral("127.0.0.1/32")}));
    QString why;
    EXPECT_FALSE(admission.admit(Channel::Sys, A("127.0.0.2"), &why));
    EXPECT_EQ(why, QStringLiteral("not in the allowed networks"));
    // The refused peer is not counted on the port.
    EXPECT_EQ(admission.counted(Channel::Sys, A("127.0.0.2")), 0);
    // The mapped form of the allowed address passes, here on the RM port.
    EXPECT_TRUE(admission.admit(Channel::Rm, A("::ffff:127.0.0.1"), &why));
}

TEST(RefusalLogTest, ABurstThenOneSummaryPerWindow) {
    // At most 3 lines are shown per window; the window is 10000 ms and starts at the first
    // refusal.
    RefusalLog log(3, 10000);
    int shown = 0;
    for (int i = 0; i < 50; ++i)
        shown += int(log.refused(1000 + i, QStringLiteral("r%1").arg(i)).size());
    // 50 refusals from 1000 to 1049 ms: the first three are shown and 47 are held back, with a
    // summary due at 1000 + 10000.
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(log.summaryDueMs(), 11000);
    EXPECT_FALSE(log.summary(10999));
    const auto summary = log.summary(11000);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->startsWith(QStringLiteral("47 more connections refused in 10 s")))
        << qPrintable(*summary);
    // The summary counts the 47 held back and ends with the latest reason, r49.
    EXPECT_TRUE(summary->endsWith(QStringLiteral("r49")));
    EXPECT_FALSE(log.summary(20000));
    // Once the summary has been given, nothing more is due.
    EXPECT_FALSE(log.summaryDueMs());

    // A new window logs again; a summary still due comes first.
    EXPECT_EQ(log.refused(30000, QStringLiteral("a")), QStringList{QStringLiteral("a")});
    // a, b and c fill the window that began at 30000; d is held back, so a summary falls due at
    // 40000.
    for (const char* l : {"b", "c", "d"}) log.refused(30001, QString::fromLatin1(l));
    const QStringList lines = log.refused(45000, QStringLiteral("e"));
    ASSERT_EQ(lines.size(), 2);
    // At 45000 the overdue summary of the one held-back refusal comes first, and then "e" opens a
    // new window.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1 more"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("e"));
}

}  // namespace
}  // namespace kr
