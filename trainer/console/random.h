// The program's one pseudo-random generator. It starts from a fixed seed, so the first
// patterns after a start repeat from one start to the next, until something reseeds it from
// the clock. UI thread only.
#pragma once

#include <cstdint>
#include <random>

namespace trainer {

class Random {
public:
    static Random& instance();

    // A uniform integer from 0 to n - 1 (n >= 1).
    int below(int n);
    void reseedFromClock();
    void seed(uint32_t value);

private:
    static constexpr uint32_t kFixedSeed = 20021;
    std::mt19937 engine_{kFixedSeed};
};

}  // namespace trainer
