#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Writes width x height words 0x00RRGGBB, rows from the top, as an uncompressed 24-bit BMP.
[[nodiscard]] bool writeBmp(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width,
                            uint32_t height, std::string& reason);

} // namespace qv
