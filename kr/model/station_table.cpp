/*
 * Maps each (kind, number) station pair to one slot of a 4-by-16 grid through a fixed table, then
 * stores, replaces or drops the shared presence there under one mutex. Every slot operation calls
 * place first, so a pair without a place fails before the lock is taken. RmPresence changes its
 * atomic state only when the matching callback, if set, agrees.
 */
#include "kr/model/station_table.h"

namespace kr {

bool RmPresence::setState(int state) {
    if (state_.load() == state) return true;
    // Any nonzero state counts as activation and picks onActivate; a callback returning false
    // leaves the state as it was, and with no callback the change always succeeds.
    const auto& callback = state ? onActivate : onDeactivate;
    if (callback && !callback()) return false;
    state_.store(state);
    return true;
}

// The table is scanned in order and the first match wins; number -1 matches every number of that
// kind. For example (3, 4) gives row 2, column 2, and (1, 7) gives row 0, column 2. Row and column
// are written only on success.
bool StationTable::place(int kind, int number, int& row, int& column) {
    struct Entry {
        int kind, number, row, column;  // number -1: any
    };
    static constexpr Entry kPlaces[] = {
        {0, 1, 0, 1}, {0, 2, 0, 3}, {1, -1, 0, 2}, {2, -1, 0, 4}, {3, 1, 1, 1},
        {3, 2, 1, 3}, {3, 3, 2, 1}, {3, 4, 2, 2}, {3, 5, 2, 3}, {4, -1, 1, 2},
        {5, 1, 3, 2}, {5, 2, 3, 3}, {6, -1, 3, 5},
    };
    for (const Entry& e : kPlaces) {
        if (e.kind == kind && (e.number == -1 || e.number == number)) {
            row = e.row;
            column = e.column;
            return true;
        }
    }
    return false;
}

bool StationTable::registerStation(int kind, int number, std::shared_ptr<RmPresence> presence) {
    int row, column;
    if (!place(kind, number, row, column)) return false;
    std::lock_guard lock(mutex_);
    // Replaces whatever presence was stored, so the later registration for a place wins.
    slots_[row][column] = std::move(presence);
    return true;
}

bool StationTable::registerIfFree(int kind, int number, std::shared_ptr<RmPresence> presence) {
    int row, column;
    if (!place(kind, number, row, column)) return false;
    std::lock_guard lock(mutex_);
    // The emptiness check and the store share one lock, so two sessions cannot both take the same
    // free place.
    if (slots_[row][column]) return false;
    slots_[row][column] = std::move(presence);
    return true;
}

std::shared_ptr<RmPresence> StationTable::find(int kind, int number) const {
    int row, column;
    if (!place(kind, number, row, column)) return nullptr;
    std::lock_guard lock(mutex_);
    // The returned shared pointer keeps the presence alive after the lock is released.
    return slots_[row][column];
}

bool StationTable::unregisterStation(int kind, int number) {
    int row, column;
    if (!place(kind, number, row, column)) return false;
    std::lock_guard lock(mutex_);
    slots_[row][column].reset();
    return true;
}

void StationTable::unregisterIf(int kind, int number, const RmPresence* presence) {
    int row, column;
    if (!place(kind, number, row, column)) return;
    std::lock_guard lock(mutex_);
    // Compared by pointer, so a session whose place was taken over by a newer registration leaves
    // the newer one in place.
    if (slots_[row][column].get() == presence) slots_[row][column].reset();
}

bool StationTable::rmConnected(int number) const {
    // A number without an RM place finds nothing and so reads as not connected.
    const auto presence = find(kRmKind, number);
    return presence && presence->state() == 1;
}

void StationTable::clear() {
    std::lock_guard lock(mutex_);
    for (auto& row : slots_) {
        for (auto& slot : row) slot.reset();
    }
}

}  // namespace kr
