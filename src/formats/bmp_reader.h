#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Reads an uncompressed 24- or 32-bit BMP into width x height words, rows from the top,
// bytes blue, green, red, alpha in memory order (alpha 255 for 24-bit pictures). Sides
// up to 16384; false for anything else, with no reason.
bool readBmp(const std::string& path, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height);

} // namespace qv
