#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// A map of two bytes a cell laid over the world: cells row after row from the origin, so
// many a world unit.
struct ByteMap2 {
    float originX = 0.0f;
    float originY = 0.0f;
    float cellsPerUnit = 0.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> cells; // two bytes a cell

    struct Pair {
        float first = 1.0f;
        float second = 1.0f;
    };
    // Both channels, 0 to 1, sampled bilinearly between cell centres (neighbours past the
    // edge read the edge); 1 and 1 off the map or without one.
    Pair sample(float x, float y) const;
};

} // namespace qv
