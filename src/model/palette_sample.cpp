#include "model/palette_sample.h"

namespace qv {

std::vector<PaletteSample> paletteSamples(const std::vector<PaintArea>& areas)
{
    std::vector<PaletteSample> out;
    for (const PaintArea& area : areas) {
        if (area.depth != 4 && area.depth != 8)
            continue;
        PaletteSample palette;
        palette.page = uint32_t(area.pageX) | uint32_t(area.pageY) << 16;
        palette.clutX = area.paletteX;
        palette.clutY = area.paletteY;
        palette.depth = area.depth;
        palette.uMin = area.uMin;
        palette.vMin = area.vMin;
        palette.uMax = area.uMax;
        palette.vMax = area.vMax;
        palette.count = area.count == 0 ? 1 : area.count;
        out.push_back(palette);
    }
    return out;
}

} // namespace qv
