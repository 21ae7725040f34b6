#include "world/atmosphere/atmo_table_watch.h"

#include "world/atmosphere/atmo_correction.h"

#include <algorithm>
#include <cstring>

namespace qv {

void AtmoTableWatch::take(int64_t fitVersion, const AtmoConstants& block)
{
    const float newCamera = block.atmoCam[0];
    const float newSurface = block.atmoSurface[0];
    fitChanged = fitVersion != version;
    surfaceChanged = fitChanged || newSurface != surface;
    anyChanged = surfaceChanged || newCamera != camera;
    version = fitVersion;
    camera = newCamera;
    surface = newSurface;
}

AtmoConstants surfaceViewBlock(const AtmoConstants& block)
{
    AtmoConstants seen = block;
    seen.placeCamera(std::max(block.atmoSurface[0] + 2.0f, 1.0f));
    return seen;
}

std::vector<float> correctionTexels(const AtmoCorrection& correction)
{
    const size_t entries = std::min(size_t(std::max(correction.rows, 0)) * AtmoCorrection::columns,
                                    correction.table.size() / 3);
    std::vector<float> texels(entries * 4, 0.0f);
    for (size_t i = 0; i < entries; ++i)
        std::copy_n(&correction.table[i * 3], 3, &texels[i * 4]);
    return texels;
}

std::vector<float> skyTableColours(const uint8_t* texels, size_t rowPitch, uint32_t side)
{
    std::vector<float> colours(size_t(side) * side * 3);
    for (uint32_t row = 0; row < side; ++row) {
        const uint8_t* line = texels + row * rowPitch;
        for (uint32_t column = 0; column < side; ++column)
            std::memcpy(&colours[(size_t(row) * side + column) * 3], line + size_t(column) * 16, 12);
    }
    return colours;
}

} // namespace qv
