#include "wall_texture.h"

namespace qv {

namespace {

constexpr uint32_t blockHeight = 8;
constexpr uint32_t blockWidth = 16;
constexpr uint16_t mortarLevel = 10;
constexpr uint16_t stoneLevel = 18;

uint16_t grey(uint16_t level)
{
    return uint16_t(level | level << 5 | level << 10);
}

} // namespace

std::vector<uint8_t> writeWallTexture(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes{
        'Q', 'V', 'T', 'X', uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t row = y / blockHeight;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t along = x + (row % 2) * blockWidth / 2;
            const bool mortar = y % blockHeight == blockHeight - 1 || along % blockWidth == blockWidth - 1;
            // Each block a little lighter or darker than its neighbours.
            const uint16_t level = mortar ? mortarLevel : uint16_t(stoneLevel + (row * 3 + along / blockWidth) % 4 * 2);
            const uint16_t texel = grey(level);
            bytes.push_back(uint8_t(texel));
            bytes.push_back(uint8_t(texel >> 8));
        }
    }
    return bytes;
}

} // namespace qv
