#include "render/hud/scale2x.h"

namespace qv {

void scale2x(const uint32_t* pixels, uint32_t width, uint32_t height, std::vector<uint32_t>& out)
{
    const uint64_t outWidth = uint64_t(width) * 2;
    out.assign(outWidth * height * 2, 0);
    const auto at = [&](uint32_t x, uint32_t y) { return pixels[uint64_t(y) * width + x]; };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Neighbours past the picture's edge are the edge pixels themselves.
            const uint32_t e = at(x, y);
            const uint32_t b = at(x, y > 0 ? y - 1 : y);
            const uint32_t h = at(x, y + 1 < height ? y + 1 : y);
            const uint32_t d = at(x > 0 ? x - 1 : x, y);
            const uint32_t f = at(x + 1 < width ? x + 1 : x, y);
            uint32_t e0 = e, e1 = e, e2 = e, e3 = e;
            if (b != h && d != f) {
                e0 = d == b ? d : e;
                e1 = b == f ? f : e;
                e2 = d == h ? d : e;
                e3 = h == f ? f : e;
            }
            uint32_t* row = out.data() + uint64_t(y) * 2 * outWidth + uint64_t(x) * 2;
            row[0] = e0;
            row[1] = e1;
            row[outWidth] = e2;
            row[outWidth + 1] = e3;
        }
}

} // namespace qv
