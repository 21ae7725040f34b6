#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// How four texels become one in the next smaller level: colour averages in linear light,
// data averages the stored numbers, normals average the unit vectors and renormalise.
enum class MipFilter : uint8_t { Colour = 0, Data = 1, Normal = 2 };

// 0 is Colour, 2 is Normal, anything else Data.
MipFilter mipFilterFromByte(uint8_t value);

// The next level of an RGBA8 image: max(1, width / 2) x max(1, height / 2); an odd last
// column or row is not read unless it is the only one.
std::vector<uint8_t> halveMipLevel(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                   MipFilter filter, uint32_t& nextWidth, uint32_t& nextHeight);

} // namespace qv
