#pragma once

// What limits the world's pictures: the rate a second each of seven limits would allow over
// one second of the pacing, the one that binds, and the words the pacing report says it in.

#include "app/pacing/pacing_summary.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The limits by code, 1 to 7; 0 is none.
enum class WorldLimit : int32_t {
    None = 0,
    FrameRate = 1,
    TopRefresh = 2,
    Refresh = 3,
    Serial = 4,
    Gpu = 5,
    Tick = 6,
    Thread = 7,
};

struct WorldLimits {
    WorldLimit bound = WorldLimit::None;
    double boundRate = 0.0;
    std::array<double, 7> rates{}; // by code, 0 where a limit does not apply
    double sideBySide = 0.0;       // the thread and the GPU working side by side

    double rate(WorldLimit limit) const { return rates[size_t(limit) - 1]; }
};

WorldLimits worldLimits(const PacingSummary& summary);
// The words after "What limits them, by what they cost over that second: ".
std::string limitsText(const PacingSummary& summary, const WorldLimits& limits);
// The pacing trace's word for a limit: "limit", "top", ... ; "none" for none.
const char* limitTraceWord(WorldLimit limit);

} // namespace qv
