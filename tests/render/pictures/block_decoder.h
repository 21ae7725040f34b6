#pragma once

// A small decoder of the two block formats the encoder writes (BC7 mode 6 and BC4, so
// BC5 as well), written from the formats' published layouts, to check encoded pictures.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qv::test {

inline uint32_t takeBits(const uint8_t* block, int& at, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++at)
        value |= uint32_t((block[at >> 3] >> (at & 7)) & 1) << i;
    return value;
}

// 16 RGBA texels of one mode 6 block; all zero for a block of another mode.
inline std::array<uint8_t, 64> decodeBc7Mode6(const uint8_t* block)
{
    static constexpr int kWeights[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
    std::array<uint8_t, 64> texels{};
    int at = 0;
    if (takeBits(block, at, 7) != 0x40)
        return texels;
    int ends[2][4];
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 2; ++j)
            ends[j][c] = int(takeBits(block, at, 7));
    const int p0 = int(takeBits(block, at, 1));
    const int p1 = int(takeBits(block, at, 1));
    for (int c = 0; c < 4; ++c) {
        ends[0][c] = ends[0][c] << 1 | p0;
        ends[1][c] = ends[1][c] << 1 | p1;
    }
    for (int k = 0; k < 16; ++k) {
        const int index = int(takeBits(block, at, k == 0 ? 3 : 4));
        const int w = kWeights[index];
        for (int c = 0; c < 4; ++c)
            texels[k * 4 + c] = uint8_t((ends[0][c] * (64 - w) + ends[1][c] * w + 32) >> 6);
    }
    return texels;
}

inline std::array<uint8_t, 16> decodeBc4(const uint8_t* block)
{
    const int r0 = block[0], r1 = block[1];
    int palette[8] = {r0, r1};
    if (r0 > r1) {
        for (int i = 2; i < 8; ++i)
            palette[i] = ((8 - i) * r0 + (i - 1) * r1) / 7;
    } else {
        for (int i = 2; i < 6; ++i)
            palette[i] = ((6 - i) * r0 + (i - 1) * r1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    std::array<uint8_t, 16> values{};
    for (int k = 0; k < 16; ++k)
        values[k] = uint8_t(palette[(bits >> (3 * k)) & 7]);
    return values;
}

// A whole image back from its blocks: BC5 fills R and G and leaves B 0 and A 255.
inline std::vector<uint8_t> decodeBlocks(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height,
                                         bool twoChannel)
{
    const uint32_t blocksX = (width + 3) / 4;
    std::vector<uint8_t> out(size_t(width) * height * 4, 0);
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* block = blocks.data() + (size_t(by) * blocksX + bx) * 16;
            std::array<uint8_t, 64> texels{};
            if (twoChannel) {
                const auto red = decodeBc4(block);
                const auto green = decodeBc4(block + 8);
                for (int k = 0; k < 16; ++k)
                    texels[k * 4] = red[k], texels[k * 4 + 1] = green[k], texels[k * 4 + 3] = 255;
            } else {
                texels = decodeBc7Mode6(block);
            }
            for (int k = 0; k < 16; ++k) {
                const uint32_t x = bx * 4 + k % 4, y = by * 4 + k / 4;
                if (x < width && y < height)
                    std::copy(texels.begin() + k * 4, texels.begin() + k * 4 + 4,
                              out.begin() + (size_t(y) * width + x) * 4);
            }
        }
    return out;
}

} // namespace qv::test
