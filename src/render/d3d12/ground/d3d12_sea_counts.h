#pragma once
// The ground renderer's count of the sea's reflections by ray: each frame serial whose ground
// asked for them counted once, and whether the model pass's map of that serial was there to
// be drawn with, and the report's line on them.

#include <cstdint>
#include <string>

namespace qv {

struct GroundFrame;

struct SeaReflectionCounts {
    uint64_t frame = 0;  // the last frame serial that asked
    uint64_t asked = 0;  // frames that asked
    uint64_t traced = 0; // frames that traced the world
    bool tracedNow = false;
};

// Counts the record's frame serial once while the sea's reflections are wished.
void countSeaFrame(SeaReflectionCounts& counts, const GroundFrame& frame);
// "  the sea's reflections by ray: ..." while any frame asked, else empty.
std::string seaReflectionsLine(const SeaReflectionCounts& counts);

} // namespace qv
