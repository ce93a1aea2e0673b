/*
 * Builds ServerState's model through MakeModelState and reads a monotonic millisecond clock.
 */
#include "kr/server_state.h"

#include "kr/model/model_hooks.h"

namespace kr {

ServerState::ServerState() : model(MakeModelState()) {}

qint64 ClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kr
