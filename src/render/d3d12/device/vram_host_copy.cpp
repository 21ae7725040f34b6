#include "render/d3d12/device/vram_host_copy.h"

#include <algorithm>

namespace qv {

void VramHostCopy::writeVramWords(uint32_t x, uint32_t y, uint32_t w, uint32_t h, const uint16_t* source)
{
    if (w == 0 || h == 0)
        return;
    for (uint64_t i = 0; i < h; ++i)
        for (uint64_t j = 0; j < w; ++j)
            words_[size_t((y + i) % height) * width + (x + j) % width] = source[i * w + j];
    Changed next{x, y, x + w, y + h};
    if (uint64_t(x) + w > width || uint64_t(y) + h > height)
        next = {0, 0, width, height};
    if (changed_.x0 >= changed_.x1) {
        changed_ = next;
        return;
    }
    changed_ = {std::min(changed_.x0, next.x0), std::min(changed_.y0, next.y0), std::max(changed_.x1, next.x1),
                std::max(changed_.y1, next.y1)};
}

} // namespace qv
