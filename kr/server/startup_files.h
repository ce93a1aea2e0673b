// The files KR reads at start, windowed or headless: "map.dat" and "biv_test.dat" from the
// working directory. Main thread, before or while sessions run (each list under its mutex).
#pragma once

#include <QString>
#include <functional>

namespace kr {

struct ServerState;

// Reads "map.dat" and "biv_test.dat" from the working directory into the map and test
// lists (under their mutexes), passing every warning and a summary line to `log`.
void LoadStartupFiles(ServerState& state, const std::function<void(const QString&)>& log);

}  // namespace kr
