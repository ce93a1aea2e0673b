/*
 * Decides which incoming connections on the RM and SYS ports are accepted. Address text is parsed
 * strictly into networks for the allow list, with IPv4-mapped forms folded into IPv4, and into
 * listen addresses. Admission keeps one entry per open connection under its mutex: admit checks
 * the allow list, a per-address cap and a per-port budget of unregistered connections, and when
 * the port is full evicts the oldest connection of the address holding the most. registered,
 * requested and closed then update entries by ticket, and RefusalLog caps the refusal lines logged
 * per time window and summarises the rest.
 */
#include "kr/net/admission.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>

namespace kr {
namespace {

bool SetError(QString* error, const QString& text) {
    // Returns false in every case; a null error pointer only skips storing the text.
    if (error) *error = text;
    return false;
}

bool AllDigits(QStringView text) {
    // An empty view is not all digits, so "1..2" or a trailing '/' fails.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Four decimal parts 0-255 and nothing else ("127.1" or "0x7f.0.0.1" are not taken).
std::optional<QHostAddress> ParseIPv4(const QString& text) {
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4) return std::nullopt;
    quint32 value = 0;
    for (QStringView part : parts) {
        // Each part is at most three digits and 255 or less; leading zeros pass and are read in
        // decimal, so 010 is 10.
        if (!AllDigits(part) || part.size() > 3 || part.toInt() > 255) return std::nullopt;
        value = value << 8 | quint32(part.toInt());
    }
    return QHostAddress(value);
}

// Hex digits, colons and dots, then optionally '%' and an interface name or number: Qt's own
// parser also takes a scope of any text and stops at a NUL.
bool IPv6Form(const QString& text, bool scopeAllowed) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f:.]+(%[A-Za-z0-9_.-]{1,15})?$"));
    // Without scopeAllowed any '%' is refused even when the pattern itself matched.
    return form.match(text).hasMatch() && (scopeAllowed || !text.contains(u'%'));
}

std::optional<QHostAddress> ParseAddress(const QString& text, bool scopeAllowed) {
    // Text without a colon can only be IPv4, so Qt's looser parser never sees it.
    if (!text.contains(u':')) return ParseIPv4(text);
    if (!IPv6Form(text, scopeAllowed)) return std::nullopt;
    QHostAddress address;
    // The pattern only checked the characters; Qt must still accept the text and read it as IPv6.
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    return address;
}

// The address with every bit beyond `prefix` cleared.
QHostAddress Masked(const QHostAddress& address, int prefix) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined; prefix 24
        // gives 0xFFFFFF00.
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return QHostAddress(address.toIPv4Address() & mask);
    }
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 0; i < 16; ++i) {
        // keep is how many leading bits of byte i survive: with prefix 67, bytes 0-7 keep 8, byte
        // 8 keeps 3 and the rest keep 0.
        const int keep = std::clamp(prefix - 8 * i, 0, 8);
        // 0xFF00 shifted right by keep leaves keep one-bits at the top of the low byte: keep 3
        // gives 0xE0, keep 0 gives 0x00, keep 8 gives 0xFF.
        bytes[i] &= quint8(0xFF00 >> keep);
    }
    return QHostAddress(bytes);
}

// The IPv4 address an IPv4-mapped IPv6 address (::ffff:a.b.c.d) stands for. Only that form:
// Qt also takes the unspecified address "::" for one, which would make "::/96" every IPv4
// peer.
std::optional<quint32> MappedIPv4(const QHostAddress& address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return std::nullopt;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // Bytes 0-9 must be zero and bytes 10-11 both 0xFF; the last four bytes then form the IPv4
    // address, first byte highest.
    for (int i = 0; i < 10; ++i) {
        if (bytes[i] != 0) return std::nullopt;
    }
    if (bytes[10] != 0xFF || bytes[11] != 0xFF) return std::nullopt;
    return quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 |
           quint32(bytes[15]);
}

}  // namespace

QHostAddress PlainAddress(const QHostAddress& address) {
    // Peers and list entries are compared in this form, so an IPv4 peer seen as ::ffff:a.b.c.d on
    // an IPv6 socket still matches an IPv4 network.
    if (const std::optional<quint32> v4 = MappedIPv4(address)) return QHostAddress(*v4);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QHostAddress(address.toIPv6Address());
    return address;
}

bool Network::contains(const QHostAddress& address) const {
    // The peer is normalised here while the base was already normalised by ParseNetwork.
    return PlainAddress(address).isInSubnet(base, prefix);
}

QString Network::toString() const {
    return QStringLiteral("%1/%2").arg(base.toString()).arg(prefix);
}

std::optional<Network> ParseNetwork(const QString& text, QString* error) {
    // The address part is parsed without a scope; a missing prefix means a single host, /32 or
    // /128.
    const qsizetype slash = text.indexOf(u'/');
    const QString addressText = slash < 0 ? text : text.left(slash);
    const std::optional<QHostAddress> address = ParseAddress(addressText, false);
    if (!address) {
        SetError(error, QStringLiteral("'%1' is not an IPv4 or IPv6 address or network "
                                       "(such as 192.168.1.7, 192.168.1.0/24 or fd00::/64)")
                            .arg(text));
        return std::nullopt;
    }
    const bool v4 = address->protocol() == QAbstractSocket::IPv4Protocol;
    const int maxPrefix = v4 ? 32 : 128;
    int prefix = maxPrefix;
    if (slash >= 0) {
        const QStringView prefixText = QStringView(text).mid(slash + 1);
        // At most three plain digits, so "/+8", "/ 8" and "/0008" all fail.
        if (!AllDigits(prefixText) || prefixText.size() > 3 || prefixText.toInt() > maxPrefix) {
            SetError(error, QStringLiteral("'%1': the prefix length after '/' must be 0 to %2")
                                .arg(text)
                                .arg(maxPrefix));
            return std::nullopt;
        }
        prefix = prefixText.toInt();
    }
    Network network{*address, prefix};
    if (Masked(*address, prefix) != *address) {
        SetError(error, QStringLiteral("'%1' has bits set beyond its prefix; did you mean %2?")
                            .arg(text, Network{Masked(*address, prefix), prefix}.toString()));
        return std::nullopt;
    }
    // An IPv4-mapped network is the IPv4 network it maps.
    const std::optional<quint32> v4Base = MappedIPv4(*address);
    if (v4Base && prefix >= 96) network = {QHostAddress(*v4Base), prefix - 96};
    return network;
}

std::optional<QHostAddress> ParseListenAddress(const QString& text, QString* error) {
    QString bare = text;
    // Brackets, as in [::1], are removed only as a pair; unlike networks, a scope such as %eth0 is
    // accepted here.
    if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
    std::optional<QHostAddress> address = ParseAddress(bare, true);
    if (!address) {
        SetError(error, QStringLiteral("'%1' is not an IPv4 or IPv6 address to listen on "
                                       "(such as 127.0.0.1, 0.0.0.0 or ::1)")
                            .arg(text));
    }
    return address;
}

bool AllowList::allows(const QHostAddress& peer) const {
    // An empty list admits every peer.
    return networks_.empty() || std::any_of(networks_.begin(), networks_.end(),
                                            [&](const Network& n) { return n.contains(peer); });
}

std::optional<AllowList> ParseAllowList(const QStringList& values, QString* error) {
    std::vector<Network> networks;
    for (const QString& value : values) {
        // Each value may hold several comma-separated networks; an empty item from ",," or a
        // trailing comma refuses the whole list, and the first bad network ends parsing with its
        // own error.
        for (const QString& item : value.split(u',')) {
            const QString text = item.trimmed();
            if (text.isEmpty()) {
                SetError(error, QStringLiteral("'%1': empty network in the list").arg(value));
                return std::nullopt;
            }
            const std::optional<Network> network = ParseNetwork(text, error);
            if (!network) return std::nullopt;
            networks.push_back(*network);
        }
    }
    return AllowList(std::move(networks));
}

Admission::Admission(SessionLimits limits, AllowList allow)
    : limits_(limits), allow_(std::move(allow)) {}

// Returns a new ticket on success, or nothing with the reason in why. When the port is full, one
// connection from another address may be dropped to make room: its ticket comes back in evicted,
// which stays 0 otherwise, and why then describes the eviction even though a ticket is returned.
std::optional<Admission::Ticket> Admission::admit(Channel channel, const QHostAddress& peer,
                                                  QString* why, Ticket* evicted) {
    const QHostAddress address = PlainAddress(peer);
    const bool rm = channel == Channel::Rm;
    if (evicted) *evicted = 0;
    // Checked before the lock and before the arrival is noted, so peers outside the allowed
    // networks never enter the arrival counts.
    if (!allow_.allows(address)) {
        SetError(why, QStringLiteral("not in the allowed networks"));
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    const qint64 second = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // Counted even when the limits below refuse the connection, so a retrying address raises its
    // recent-arrival count, which breaks ties when a victim is chosen.
    noteArrivalLocked(address, second);
    const int perAddress = limits_.unregisteredPerAddress;
    // Only this channel's connections that have not registered count; registered ones never use up
    // the limits.
    const int own = countedLocked(channel, &address);
    if (own >= perAddress) {
        SetError(
            why,
            rm ? QStringLiteral("%1 connections from this address have not "
                                "registered an RM yet")
                     .arg(perAddress)
               : QStringLiteral("%1 SYS connections from this address are open").arg(perAddress));
        return std::nullopt;
    }
    const int budget = rm ? limits_.rmPortUnregistered : limits_.sysPortConnections;
    // Port full: look first among idle entries, then among all unregistered ones, for an address
    // holding strictly more than this one. With budget 10 and this address holding 1, an address
    // holding 5 loses its oldest connection.
    if (countedLocked(channel, nullptr) >= budget) {
        int held = 0;
        const Entry* victim = biggestHoldersOldestLocked(channel, true, second, &held);
        if (!victim || held <= own)
            victim = biggestHoldersOldestLocked(channel, false, second, &held);
        if (!victim || held <= own) {
            SetError(why, rm ? QStringLiteral("%1 connections on the RM port have not "
                                              "registered an RM yet, and no address holds "
                                              "more of them than this one")
                                   .arg(budget)
                             : QStringLiteral("%1 connections on the SYS port are open, and no "
                                              "address holds more of them than this one")
                                   .arg(budget));
            return std::nullopt;
        }
        SetError(why, QStringLiteral("the %1 port's %2 places are taken and its address holds "
                                     "the most of them (%3)")
                          .arg(QLatin1String(rm ? "RM" : "SYS"))
                          .arg(budget)
                          .arg(held));
        // The ticket is copied out because erase_if below removes the very entry victim points to.
        const Ticket gone = victim->ticket;
        std::erase_if(open_, [gone](const Entry& entry) { return entry.ticket == gone; });
        if (evicted) *evicted = gone;
    }
    // The new entry starts neither registered nor requested; next_++ hands out the ticket before
    // incrementing.
    open_.push_back({next_, channel, address, false});
    return next_++;
}

// Addresses seen in the last two seconds are kept; a flood from more addresses than
// kMaxTrackedAddresses at once only forgets the older ones early.
constexpr qsizetype kMaxTrackedAddresses = 4096;

void Admission::noteArrivalLocked(const QHostAddress& address, qint64 second) {
    // Only a new address can grow the map: entries not seen in this or the previous second are
    // dropped, and if the map is still full it is emptied.
    if (arrivals_.size() >= kMaxTrackedAddresses && !arrivals_.contains(address)) {
        arrivals_.removeIf([second](const auto& item) { return item.value().second < second - 1; });
        if (arrivals_.size() >= kMaxTrackedAddresses) arrivals_.clear();
    }
    Arrivals& a = arrivals_[address];
    // On a new second the counts roll: the old count becomes before when it was exactly the
    // previous second, else before is 0. Three arrivals in second 100, then one in 101, leave
    // before 3 and now 1.
    if (a.second != second) {
        a.before = a.second == second - 1 ? a.now : 0;
        a.now = 0;
        a.second = second;
    }
    ++a.now;
}

// Arrivals in the current and previous second: in second 101 the example above gives 4, in second
// 102 it gives 1 (the count of 101), and later 0.
int Admission::recentArrivalsLocked(const QHostAddress& address, qint64 second) const {
    const auto it = arrivals_.constFind(address);
    if (it == arrivals_.cend()) return 0;
    if (it->second == second) return it->now + it->before;
    return it->second == second - 1 ? it->now : 0;
}

// Picks the address with the most unregistered connections on the channel, ties going to more
// recent arrivals and then to the earlier entry, and returns that address's first entry. held
// receives that address's full unregistered count, idle or not.
const Admission::Entry* Admission::biggestHoldersOldestLocked(Channel channel, bool idleOnly,
                                                              qint64 second, int* held) const {
    const Entry* best = nullptr;
    int bestCount = 0, bestArrivals = 0;
    // open_ is in the order of admission: the first entry of an address is its oldest.
    for (const Entry& entry : open_) {
        // Registered connections are never chosen; with idleOnly, neither are ones that have made
        // a request.
        if (entry.channel != channel || entry.registered || (idleOnly && entry.requested)) continue;
        // Entries of the address currently chosen need no second look.
        if (best && best->peer == entry.peer) continue;
        const int count = countedLocked(channel, &entry.peer);
        if (count < bestCount) continue;
        const int arrivals = recentArrivalsLocked(entry.peer, second);
        // Strict comparisons keep the earlier, hence older, entry when count and arrivals both
        // tie.
        if (count > bestCount || arrivals > bestArrivals) {
            bestCount = count;
            bestArrivals = arrivals;
            best = &entry;
        }
    }
    *held = bestCount;
    return best;
}

void Admission::registered(Ticket ticket) {
    std::lock_guard lock(mutex_);
    // A registered connection stops counting toward every limit and can no longer be evicted; an
    // unknown ticket changes nothing.
    for (Entry& entry : open_) {
        if (entry.ticket == ticket) entry.registered = true;
    }
}

void Admission::requested(Ticket ticket) {
    std::lock_guard lock(mutex_);
    // Marks the connection as having made a request, which only keeps it out of the first,
    // idle-only search for a victim.
    for (Entry& entry : open_) {
        if (entry.ticket == ticket) entry.requested = true;
    }
}

void Admission::closed(Ticket ticket) {
    std::lock_guard lock(mutex_);
    // Until this is called the entry keeps counting toward the limits; an evicted or unknown
    // ticket is simply not found.
    std::erase_if(open_, [ticket](const Entry& entry) { return entry.ticket == ticket; });
}

int Admission::counted(Channel channel, const QHostAddress& peer) const {
    // Normalised as in admit, so mapped and plain forms of one address count together.
    const QHostAddress address = PlainAddress(peer);
    std::lock_guard lock(mutex_);
    return countedLocked(channel, &address);
}

// Connections on `channel` that have not registered (from `peer`, or from anyone).
int Admission::countedLocked(Channel channel, const QHostAddress* peer) const {
    // A null peer counts across all addresses, giving the port-wide total.
    return int(std::count_if(open_.begin(), open_.end(), [&](const Entry& entry) {
        return entry.channel == channel && !entry.registered && (!peer || entry.peer == *peer);
    }));
}

// Returns the lines to log now: a summary of an ended window first, if any, then this line while
// the window's burst allows. With burst 3 and a 10 s window, refusals at 0-4 s log three lines and
// hold two; one at 12 s yields the summary of the two, naming the one at 4 s, and opens a new
// window with its own line logged.
QStringList RefusalLog::refused(qint64 nowMs, const QString& line) {
    QStringList lines;
    if (const std::optional<QString> ended = summary(nowMs)) lines << *ended;
    // A window opens on the first refusal, or anew once the current one has lasted windowMs_.
    if (!windowOpen_ || nowMs - windowStartMs_ >= windowMs_) {
        windowOpen_ = true;
        windowStartMs_ = nowMs;
        logged_ = 0;
    }
    if (logged_ < burst_) {
        ++logged_;
        lines << line;
    } else {
        ++held_;
        lastHeld_ = line;
    }
    return lines;
}

std::optional<QString> RefusalLog::summary(qint64 nowMs) {
    // Due only once the window that held lines has ended; it then closes that window so the next
    // refusal opens a fresh one.
    if (held_ == 0 || nowMs - windowStartMs_ < windowMs_) return std::nullopt;
    const QString line =
        QStringLiteral("%1 more %2 in %3 s, not logged one by one; the last: %4")
            .arg(QString::number(held_), what_, QString::number(windowMs_ / 1000.0), lastHeld_);
    held_ = 0;
    lastHeld_.clear();
    windowOpen_ = false;
    return line;
}

std::optional<qint64> RefusalLog::summaryDueMs() const {
    // The moment the held lines can be summarised, so a summary can be taken without waiting for
    // another refusal.
    if (held_ == 0) return std::nullopt;
    return windowStartMs_ + windowMs_;
}

}  // namespace kr
