/*
 * Milliseconds since the steady clock's epoch; only differences between readings carry meaning.
 */
#include "kr/model/server_state.h"

namespace kr {

qint64 ClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kr
