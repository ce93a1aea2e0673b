/*
 * A function-local static Mersenne Twister gives uniform integers and is reseeded from a given
 * value or the clock's microseconds.
 */
#include "trainer/console/random.h"

#include <chrono>

namespace trainer {

Random& Random::instance() {
    static Random generator;
    return generator;
}

int Random::below(int n) {
    // Returns 0 for any n of 1 or less without drawing from the engine, so the sequence does not
    // advance.
    if (n <= 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

void Random::reseedFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void Random::seed(uint32_t value) { engine_.seed(value); }

}  // namespace trainer
