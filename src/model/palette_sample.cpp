#include "model/palette_sample.h"

namespace qv {

std::vector<PaletteSample> paletteSamples(const std::vector<TextureSample>& samples)
{
    std::vector<PaletteSample> out;
    for (const TextureSample& sample : samples) {
        if (sample.depth != 4 && sample.depth != 8)
            continue;
        PaletteSample palette;
        palette.page = sample.page;
        palette.clutX = sample.clutX;
        palette.clutY = sample.clutY;
        palette.depth = sample.depth;
        palette.uMin = sample.box[0];
        palette.vMin = sample.box[1];
        palette.uMax = sample.box[2];
        palette.vMax = sample.box[3];
        palette.count = sample.count == 0 ? 1 : sample.count;
        out.push_back(palette);
    }
    return out;
}

} // namespace qv
