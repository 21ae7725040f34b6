#pragma once
// The device's time a frame by pass, as the renderers' `gputime` report gives it, for the
// benchmarks that print it.

#include <string>
#include <vector>

namespace qv::bench {

// One span of the device's per-frame times: its mean and worst milliseconds, or none measured.
struct PassTime {
    std::string label;
    double mean = 0;
    double worst = 0;
    bool measured = true;
};

// The spans of a `gputime` report ("gpu, ms per frame over N frames: scene 1.0 (worst 2.0, n 3),
// hud overlay not measured, ...; 9.0 top-level total ..."), the top-level total last.
std::vector<PassTime> passTimesOf(const std::string& report);
// The spans a line each, under a heading.
std::string passTable(const std::vector<PassTime>& passes);

} // namespace qv::bench
