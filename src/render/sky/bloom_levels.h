#pragma once

// The sizes of the bloom chain: its base is half the frame's picture on each side, at least
// 4, and each next level halves each side above 5, else takes 2.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct BloomSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const BloomSize&) const = default;
};

inline constexpr size_t kBloomLevels = 6;

constexpr uint32_t bloomBaseSide(uint32_t pictureSide)
{
    return pictureSide / 2 > 4 ? pictureSide / 2 : 4;
}

constexpr std::array<BloomSize, kBloomLevels> bloomLevels(BloomSize base)
{
    std::array<BloomSize, kBloomLevels> levels{};
    levels[0] = base;
    for (size_t i = 1; i < kBloomLevels; ++i) {
        const BloomSize& above = levels[i - 1];
        levels[i] = {above.width > 5 ? above.width / 2 : 2, above.height > 5 ? above.height / 2 : 2};
    }
    return levels;
}

} // namespace qv
