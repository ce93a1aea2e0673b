// Who may take a place on KR's ports: the allow-list of networks (--allow), the number of
// connections per peer address that have not registered an RM yet, the budgets of the RM
// port and the SYS port, and the rate-limited log of refusals.
//
// A connection on the RM port counts against its address and the RM port's budget until it
// registers an RM; a registered RM counts against nothing and is never dropped to make room.
// A SYS connection never registers, so it counts for as long as it is open.
//
// When a port's budget is full, a newcomer is not simply refused: the address that holds the
// most places there gives up its oldest connection for it, provided it holds more than the
// newcomer's address already does (of addresses holding as many, the one that came most often
// in the last second or two gives up first); a SYS connection waiting for its answer gives up its
// place only when no connection that has sent nothing could. So idle connections from any number of
// addresses cannot lock out a client from a quiet address, and clients that keep their SYS
// connections open for good give up places to others who come; the places of a crowd settle to an
// even share per address. A newcomer whose own address holds the most is refused. The per-address
// bound is above five, so that five RMs behind one address that connect together and answer the
// hello late are all admitted.
//
// Threads: Admission is called by the listener's thread (admit, closed) and by the session
// threads (registered); it guards itself. AllowList and the parsers are plain values.
// RefusalLog belongs to the listener's thread.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "wire/session_limits.h"

namespace kr {

enum class Channel { Rm, Sys };

// An address with IPv4-mapped IPv6 addresses (::ffff:a.b.c.d, what a dual-stack listener
// reports for IPv4 peers) turned into plain IPv4 and any scope dropped.
QHostAddress PlainAddress(const QHostAddress& address);

// An IPv4 or IPv6 network: an address and the number of leading bits that name it.
struct Network {
    QHostAddress base;
    int prefix = 0;

    bool contains(const QHostAddress& address) const;
    QString toString() const;
};

// One network: "a.b.c.d", "a.b.c.d/n" (n 0-32), an IPv6 address, or one with "/n" (0-128).
// Bits beyond the prefix must be zero. nullopt and the reason on anything else.
std::optional<Network> ParseNetwork(const QString& text, QString* error = nullptr);

// One address to listen on: dotted IPv4 or IPv6, optionally in brackets.
std::optional<QHostAddress> ParseListenAddress(const QString& text, QString* error = nullptr);

// The networks KR serves. Empty: every peer.
class AllowList {
public:
    AllowList() = default;
    explicit AllowList(std::vector<Network> networks) : networks_(std::move(networks)) {}

    bool allows(const QHostAddress& peer) const;
    bool servesEveryone() const { return networks_.empty(); }
    const std::vector<Network>& networks() const { return networks_; }

private:
    std::vector<Network> networks_;
};

// Every value is a comma-separated list of networks (the option may be given several times).
std::optional<AllowList> ParseAllowList(const QStringList& values, QString* error = nullptr);

class Admission {
public:
    using Ticket = uint64_t;

    explicit Admission(SessionLimits limits = {}, AllowList allow = {});

    // A new connection from `peer`: a ticket when it may stay (it counts until closed()),
    // otherwise nullopt and the reason (for the log line). When an older connection gives up
    // its place for it, that one's ticket goes to *evicted (it no longer counts; the caller
    // closes it) and *why says why; otherwise *evicted is 0.
    std::optional<Ticket> admit(Channel channel, const QHostAddress& peer, QString* why,
                                Ticket* evicted = nullptr);
    // The connection registered an RM: it no longer counts. Any thread; idempotent.
    void registered(Ticket ticket);
    // The SYS connection has sent a request: it still counts, but gives its place up only
    // when no connection that has sent nothing could (any thread; idempotent).
    void requested(Ticket ticket);
    void closed(Ticket ticket);

    // Connections that count against `peer` on `channel` (for tests and the log).
    int counted(Channel channel, const QHostAddress& peer) const;

private:
    struct Entry {
        Ticket ticket;
        Channel channel;
        QHostAddress peer;
        bool registered;
        bool requested = false;
    };
    // Connections an address opened in this second and the one before: of two addresses
    // holding as many places, the one that keeps reconnecting makes room first, so that a
    // client from a quiet address keeps its place under a flood from many addresses.
    struct Arrivals {
        qint64 second = 0;
        int now = 0;
        int before = 0;
    };

    int countedLocked(Channel channel, const QHostAddress* peer) const;
    void noteArrivalLocked(const QHostAddress& address, qint64 second);
    int recentArrivalsLocked(const QHostAddress& address, qint64 second) const;
    // The oldest counted connection of the address holding the most places on `channel`
    // (of two holding as many, the one with more recent arrivals, then the one with the
    // older connection), among those that have not sent a request if `idleOnly`; nullptr
    // when there is none.
    const Entry* biggestHoldersOldestLocked(Channel channel, bool idleOnly, qint64 second,
                                            int* held) const;

    const SessionLimits limits_;
    const AllowList allow_;
    mutable std::mutex mutex_;
    std::vector<Entry> open_;
    QHash<QHostAddress, Arrivals> arrivals_;
    Ticket next_ = 1;
};

// Refusal lines, at most `burst` in each window; the rest are counted and summed up in one
// line when the window ends, so that a flood cannot fill the log. `what` names the lines in
// the summary ("%1 more <what> in 10 s ...").
class RefusalLog {
public:
    explicit RefusalLog(int burst = 10, qint64 windowMs = 10000,
                        QString what = QStringLiteral("connections refused"))
        : burst_(burst), windowMs_(windowMs), what_(std::move(what)) {}

    // The lines to log now: the summary of an ended window, if due, then `line` unless it is
    // held back.
    QStringList refused(qint64 nowMs, const QString& line);
    // The summary of the lines held back, once their window has ended; nullopt otherwise.
    std::optional<QString> summary(qint64 nowMs);
    // When the summary is due; nullopt when nothing is held back.
    std::optional<qint64> summaryDueMs() const;

private:
    const int burst_;
    const qint64 windowMs_;
    const QString what_;
    qint64 windowStartMs_ = 0;
    bool windowOpen_ = false;
    int logged_ = 0;
    int held_ = 0;
    QString lastHeld_;
};

}  // namespace kr
