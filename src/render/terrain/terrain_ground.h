#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// The built ground of the advanced mode: the fields the ground queries read so far.
struct TerrainGround {
    // Height field: nodes include both edges; a node's height in units is its code times
    // heightStep plus heightBase, up-positive.
    uint32_t heightsPerCell = 0;
    uint32_t heightsAcross = 0;
    uint32_t heightsDown = 0;
    std::vector<uint16_t> heights;
    float heightBase = 0;
    float heightStep = 1.0f;

    // Where the ground is not: maskAcross × maskDown bytes, row by row, maskPerCell of them
    // along a terrain cell's side; a byte of 1 marks a cell off the ground.
    uint32_t maskPerCell = 0;
    uint32_t maskAcross = 0;
    uint32_t maskDown = 0;
    std::vector<uint8_t> mask;

    bool built = false;
};

} // namespace qv
