/*
 * Turns marker arrival times into period figures: marker records the gap since the previous
 * marker, and summary reduces the gaps to nearest-rank percentiles, the worst gap and a count of
 * missed ticks.
 */
#include "tools/kr_load/tick_stats.h"

#include <algorithm>
#include <cmath>

namespace krload {

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // With 10 values, 0.99 gives rank ceil(9.9) = 10, the largest value; a fraction of 0 gives
    // rank 0, which is clamped to 1, the smallest.
    const auto rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void TickStats::marker(qint64 ms) {
    ++ticks_;
    if (last_ >= 0) periods_.push_back(double(ms - last_));
    last_ = ms;
}

TickSummary TickStats::summary() const {
    TickSummary s;
    s.ticks = ticks_;
    if (periods_.empty()) return s;
    s.medianMs = Percentile(periods_, 0.5);
    s.p99Ms = Percentile(periods_, 0.99);
    s.worstMs = *std::max_element(periods_.begin(), periods_.end());
    for (double p : periods_) {
        // With periodMs 100, a 320 ms gap rounds to 3 periods and counts 2 missed ticks; a 140 ms
        // gap is below 150 and counts none.
        if (p >= 1.5 * periodMs_) s.missed += int(std::lround(p / periodMs_)) - 1;
    }
    return s;
}

}  // namespace krload
