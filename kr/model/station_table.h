// RmPresence and StationTable: which stations (RMs 1-5 above all) are connected and active.
// Thread-safe: sessions register and unregister from their own threads while the dialog,
// the SYS channel and the interpreter read it; presences are shared, so a reader never
// holds a destroyed one.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace kr {

inline constexpr int kRmKind = 3;

class RmPresence {
public:
    // 0 inactive, 1 active; starts inactive.
    int state() const { return state_.load(); }
    // Setting the state it already has succeeds and does nothing; otherwise the matching
    // callback, if present, decides, and the state changes only on success.
    bool setState(int state);

    std::function<bool()> onActivate;
    std::function<bool()> onDeactivate;

private:
    std::atomic<int> state_{0};
};

class StationTable {
public:
    // Row and column of a station (kind, number), or false when the pair has no place.
    static bool place(int kind, int number, int& row, int& column);

    // Stores the presence at the pair's place; false when the pair has no place.
    bool registerStation(int kind, int number, std::shared_ptr<RmPresence> presence);
    // Stores the presence only if the place is empty; false when taken or without place.
    bool registerIfFree(int kind, int number, std::shared_ptr<RmPresence> presence);
    // The stored presence, or null.
    std::shared_ptr<RmPresence> find(int kind, int number) const;
    // Drops the stored presence and empties the slot; false when the pair has no place.
    bool unregisterStation(int kind, int number);
    // Drops the presence only if it is the one stored (a session withdrawing itself).
    void unregisterIf(int kind, int number, const RmPresence* presence);
    // RM n (1-5) is connected: present and active.
    bool rmConnected(int number) const;
    // Drops every presence (program exit).
    void clear();

private:
    mutable std::mutex mutex_;
    std::array<std::array<std::shared_ptr<RmPresence>, 16>, 4> slots_;
};

}  // namespace kr
