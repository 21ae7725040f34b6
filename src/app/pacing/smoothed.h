#pragma once

// An exponential mean and mean deviation of a measured time: each new sample moves both a
// sixteenth of the way toward it; the first sets the mean, with no deviation.

#include <cmath>
#include <cstdint>

namespace qv {

struct Smoothed {
    double mean = 0.0;
    double deviation = 0.0;
    uint64_t samples = 0;

    // The mean, 0 while there is no sample.
    double meanOrZero() const { return samples ? mean : 0.0; }

    void add(double x)
    {
        if (samples++ == 0) {
            mean = x;
            deviation = 0.0;
            return;
        }
        const double off = x - mean;
        mean += off / 16;
        deviation += (std::fabs(off) - deviation) / 16;
    }
};

} // namespace qv
