#include "world/terrain/relief.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t kPaletteSeed = 49374;

// The cell of each class whose texels hold the most of it, among the first cells of each
// kind, and that cell's texels of the class in row order.
struct ClassSource {
    int64_t cell = -1;
    uint32_t most = 0;
    std::vector<uint32_t> palette;
};

float bilinear(const std::vector<uint8_t>& grid, uint32_t across, uint32_t down, float x, float z)
{
    const float fx = std::floor(x), fz = std::floor(z);
    const float tx = x - fx, tz = z - fz;
    const auto at = [&](float column, float row) {
        const int64_t c = std::clamp<int64_t>(int64_t(column), 0, int64_t(across) - 1);
        const int64_t r = std::clamp<int64_t>(int64_t(row), 0, int64_t(down) - 1);
        return float(grid[size_t(r) * across + size_t(c)]);
    };
    const float top = at(fx, fz) * (1 - tx) + at(fx + 1, fz) * tx;
    const float bottom = at(fx, fz + 1) * (1 - tx) + at(fx + 1, fz + 1) * tx;
    return (top * (1 - tz) + bottom * tz) / 255;
}

} // namespace

void reliefCover(const TerrainSet& set, TerrainGround& g)
{
    g.reliefBareToForest = g.reliefForestToBare = 0;
    const size_t forestTexels = size_t(g.forestAcross) * g.forestDown;
    const uint32_t m = g.texelsPerCell;
    if (g.reliefLand.size() != forestTexels || g.reliefForest.size() != forestTexels ||
        g.cover.size() != size_t(g.texelsAcross) * g.texelsDown || g.colour.size() != g.cover.size() || m == 0 ||
        g.forestAcross == 0 || g.texelsAcross % g.forestAcross != 0)
        return;
    const uint32_t r = g.texelsAcross / g.forestAcross;

    ClassSource sources[2]; // bare, vegetation
    const uint8_t classes[2] = {kCoverBare, kCoverVegetation};
    std::vector<bool> seen(set.kinds.size() + 1, false);
    for (uint32_t row = 0; row < set.grid_height; ++row)
        for (uint32_t column = 0; column < set.grid_width; ++column) {
            const uint32_t kind = set.mapKind(column, row);
            if (!set.validKind(kind) || seen[kind])
                continue;
            seen[kind] = true;
            for (int k = 0; k < 2; ++k) {
                uint32_t count = 0;
                for (uint32_t i = 0; i < m; ++i)
                    for (uint32_t j = 0; j < m; ++j)
                        count += g.cover[size_t(row * m + i) * g.texelsAcross + column * m + j] == classes[k];
                if (count > sources[k].most) {
                    sources[k].most = count;
                    sources[k].cell = int64_t(row) * set.grid_width + column;
                }
            }
        }
    for (int k = 0; k < 2; ++k) {
        if (sources[k].cell < 0)
            continue;
        const size_t column = size_t(sources[k].cell) % set.grid_width, row = size_t(sources[k].cell) / set.grid_width;
        for (uint32_t i = 0; i < m; ++i)
            for (uint32_t j = 0; j < m; ++j) {
                const size_t at = (row * m + i) * g.texelsAcross + column * m + j;
                if (g.cover[at] == classes[k])
                    sources[k].palette.push_back(g.colour[at]);
            }
    }

    const float mt = (set.units > 0 ? set.units : 0.2028f) * set.cell / float(m);
    for (uint32_t row = 0; row < g.texelsDown; ++row)
        for (uint32_t column = 0; column < g.texelsAcross; ++column) {
            const size_t at = size_t(row) * g.texelsAcross + column;
            if (g.cover[at] != kCoverBare && g.cover[at] != kCoverVegetation)
                continue;
            const float fx = (float(column) + 0.5f) / float(r) - 0.5f, fz = (float(row) + 0.5f) / float(r) - 0.5f;
            const float land = bilinear(g.reliefLand, g.forestAcross, g.forestDown, fx, fz);
            if (!(land > 0))
                continue;
            const float x = (float(column) + 0.5f) * mt, z = (float(row) + 0.5f) * mt;
            const float t1 = std::clamp(warpedNoise(x / 260, z / 260, 6813) * 0.45f + 0.5f, 0.03f, 0.97f);
            if (land < t1)
                continue;
            const float forest = bilinear(g.reliefForest, g.forestAcross, g.forestDown, fx, fz);
            const float t2 = std::clamp(warpedNoise(x / 220, z / 220, 61669) * 0.45f + 0.5f, 0.03f, 0.97f);
            const int target = forest >= t2 ? 1 : 0;
            const ClassSource& source = sources[target];
            if (g.cover[at] == classes[target] || source.cell < 0)
                continue;
            const size_t sourceColumn = size_t(source.cell) % set.grid_width * m + column % m;
            const size_t sourceRow = size_t(source.cell) / set.grid_width * m + row % m;
            const size_t from = sourceRow * g.texelsAcross + sourceColumn;
            if (g.cover[from] == classes[target]) {
                g.colour[at] = g.colour[from];
            } else {
                const uint32_t h = latticeHash(column, row, kPaletteSeed);
                const size_t length = source.palette.size();
                g.colour[at] = source.palette[size_t(std::floor(float(length) * latticeValue(h))) % length];
            }
            g.cover[at] = classes[target];
            ++(target == 1 ? g.reliefBareToForest : g.reliefForestToBare);
        }
}

} // namespace qv
