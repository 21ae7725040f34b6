#pragma once

#include <cstdint>

namespace qv {

// A console texture's key: the key of its texels (the content of the capture upload that
// holds them), the key of its palette (the draw's texture id) and its bits per texel (4, 8
// or 15), compared in that order. The frame builder looks cached textures up by it and the
// texture pack names its pictures by it.
struct ReplacementKey {
    uint64_t key = 0;
    uint64_t palette = 0;
    uint8_t depth = 0;

    auto operator<=>(const ReplacementKey&) const = default;
};

} // namespace qv
