#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

// A relief file ("QVRELIEF", versions 1 to 3): node offsets for some cells of a grid,
// with optional land, forest and hill grids and a finer detail layer.
struct ReliefFile {
    uint32_t version = 0;
    uint32_t width = 0; // cells
    uint32_t height = 0;
    uint32_t side = 0;           // nodes along a cell's side
    uint32_t scale = 0;          // steps a height unit
    std::vector<uint32_t> cells; // row x width + column
    std::vector<int16_t> blocks; // (side + 1)^2 a cell, row by row
    uint32_t sectionWidth = 0;
    uint32_t sectionHeight = 0;
    std::vector<uint8_t> land;
    std::vector<uint8_t> forest;
    std::vector<uint8_t> hill;
    uint32_t detailSide = 0;
    uint32_t detailScale = 0;
    std::vector<uint32_t> detailCells;
    std::vector<int16_t> detailBlocks;
};

// Reads the file's bytes; on false the reason, when asked for, says what does not hold.
[[nodiscard]] bool readReliefFile(std::span<const uint8_t> bytes, ReliefFile& out, std::string* reason);

} // namespace qv
