#pragma once
// Doubles a pixel-art picture, keeping its diagonal edges sharp instead of blocky.

#include <cstdint>
#include <vector>

namespace qv {

// `out` becomes 2 × width by 2 × height pixels; `pixels` holds at least width × height.
void scale2x(const uint32_t* pixels, uint32_t width, uint32_t height, std::vector<uint32_t>& out);

} // namespace qv
