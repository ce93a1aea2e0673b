// Tick periods of one RM, taken from the arrival times of its end-of-cycle markers: median,
// 99th percentile, worst and the ticks that never came. Pure; one object per RM.
#pragma once

#include <QtGlobal>
#include <vector>

namespace krload {

struct TickSummary {
    int ticks = 0;        // markers received
    double medianMs = 0;  // of the periods between markers
    double p99Ms = 0;
    double worstMs = 0;
    int missed = 0;  // periods that a gap of 1.5 periods or more left out
};

class TickStats {
public:
    explicit TickStats(double periodMs = 100) : periodMs_(periodMs) {}

    // A marker arrived at `ms` (any monotonic clock).
    void marker(qint64 ms);
    // Starts a new series: the next marker opens a period instead of closing one (used when
    // the RM reconnects or the tool itself pauses).
    void restart() { last_ = -1; }
    TickSummary summary() const;

private:
    double periodMs_;
    qint64 last_ = -1;
    int ticks_ = 0;
    std::vector<double> periods_;
};

// The value below which `fraction` (0-1) of the sorted values lie (nearest rank).
double Percentile(std::vector<double> values, double fraction);

}  // namespace krload
