/*
 * Loads the two startup codogram files into the server state's map and test lists from a table of
 * path, loader and list member. Each loader's warnings go to `log`. A file that is not found
 * leaves its list unassigned. A found file replaces its list's items while that list's mutex is
 * held.
 */
#include "kr/server/startup_files.h"

#include <mutex>

#include "kr/model/server_state.h"
#include "kr/server/codogram_files.h"

namespace kr {

void LoadStartupFiles(ServerState& state, const std::function<void(const QString&)>& log) {
    struct Source {
        const char* path;
        CodogramFile (*load)(const QString&);
        CodogramList ServerState::*list;
    };
    static constexpr Source kSources[] = {
        {"map.dat", LoadMapFile, &ServerState::map},
        {"biv_test.dat", LoadTestFile, &ServerState::test},
    };
    for (const Source& source : kSources) {
        const QString path = QString::fromLatin1(source.path);
        CodogramFile file = source.load(path);
        for (const QString& w : file.warnings) log(w);
        if (!file.found) {
            log(QStringLiteral("%1: not found; its list stays empty").arg(path));
            continue;
        }
        // The member pointer picks the map or test list of this `state`; the lock covers only the
        // assign, so reading the file happens before any lock is taken.
        CodogramList& list = state.*source.list;
        std::lock_guard lock(list.mutex);
        list.items.assign(file.records.begin(), file.records.end());
        log(QStringLiteral("%1: records loaded: %2").arg(path).arg(file.records.size()));
    }
}

}  // namespace kr
