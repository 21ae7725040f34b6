#include "render/frame/vram_pixel_map.h"

#include "console/gpu.h"
#include "core/title_module.h"

#include <algorithm>

namespace qv {

void VramPixelMap::fill(std::unordered_map<uint32_t, uint16_t>& pixels, const std::vector<VramWrite>& uploads,
                        const std::vector<PaletteArea>& regions)
{
    ++frames;
    wordsRecorded = 0;
    if (regions.empty())
        return;
    masks.resize(regions.size());
    for (size_t r = 0; r < regions.size(); ++r)
        masks[r].assign(size_t(regions[r].width) * regions[r].height, 0);
    next = pixels;
    for (const VramWrite& upload : uploads)
        for (size_t r = 0; r < regions.size(); ++r) {
            const PaletteArea& region = regions[r];
            const int32_t x0 = std::max<int32_t>(upload.x, region.x);
            const int32_t y0 = std::max<int32_t>(upload.y, region.y);
            const int32_t x1 = std::min<int32_t>(upload.x + upload.width, region.x + region.width);
            const int32_t y1 = std::min<int32_t>(upload.y + upload.height, region.y + region.height);
            const bool sameShift = upload.kind == VramWrite::copy &&
                                   int32_t(upload.sourceX) - upload.x == int32_t(region.secondX) - region.x &&
                                   int32_t(upload.sourceY) - upload.y == int32_t(region.secondY) - region.y;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    uint8_t& mark = masks[r][size_t(y - region.y) * region.width + size_t(x - region.x)];
                    const uint32_t source = uint32_t((y + region.secondY - region.y) & 511) * 1024 +
                                            uint32_t((x + region.secondX - region.x) & 1023);
                    if (upload.kind == VramWrite::copy) {
                        mark = sameShift ? 1 : 0;
                        if (sameShift)
                            next.erase(source);
                        continue;
                    }
                    const size_t at = size_t(y - upload.y) * upload.width + size_t(x - upload.x);
                    if (mark && at < upload.pixels.size()) {
                        next[source] = upload.pixels[at];
                        ++wordsRecorded;
                    }
                }
        }
    wordsTotal += wordsRecorded;
    if (next != pixels) {
        pixels.swap(next);
        ++changes;
    }
}

} // namespace qv
