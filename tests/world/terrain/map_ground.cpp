#include "world/terrain/map_ground.h"

#include <algorithm>

namespace qv::test {

namespace {

float cellLevel(char c, float rise)
{
    return c == 'a' ? 6.0f : c == 'b' ? 8.0f : c == '~' ? 10.0f : 10.0f + rise;
}

uint8_t cellCover(char c)
{
    return c == '~' || c == 'a' || c == 'b' ? kCoverWater
           : c == 'U'                       ? kCoverUrban
           : c == '_'                       ? kCoverBare
                                            : kCoverVegetation;
}

} // namespace

MapGround mapGround(const std::vector<std::string>& rows, float cell, float units, uint32_t m, float rise)
{
    MapGround out;
    TerrainSet& s = out.set;
    TerrainGround& g = out.ground;
    const uint32_t w = uint32_t(rows[0].size()), h = uint32_t(rows.size());
    s.grid_width = w;
    s.grid_height = h;
    s.cell = cell;
    s.units = units;
    s.map.assign(size_t(w) * h, 0);
    g.texelsPerCell = m;
    g.texelsAcross = w * m;
    g.texelsDown = h * m;
    g.cover.resize(size_t(g.texelsAcross) * g.texelsDown);
    for (uint32_t y = 0; y < g.texelsDown; ++y)
        for (uint32_t x = 0; x < g.texelsAcross; ++x) {
            const char c = rows[y / m][x / m];
            const bool firstTexel = x % m == 0 && y % m == 0;
            g.cover[size_t(y) * g.texelsAcross + x] = c == 'u' && firstTexel ? kCoverUrban : cellCover(c);
        }
    g.heightsPerCell = 1;
    g.heightsAcross = w + 1;
    g.heightsDown = h + 1;
    g.heightBase = 0;
    g.heightStep = 0.01f;
    g.heights.resize(size_t(w + 1) * (h + 1));
    for (uint32_t y = 0; y <= h; ++y)
        for (uint32_t x = 0; x <= w; ++x) {
            float level = 1e9f;
            for (uint32_t cy = y == 0 ? 0 : y - 1; cy <= std::min(y, h - 1); ++cy)
                for (uint32_t cx = x == 0 ? 0 : x - 1; cx <= std::min(x, w - 1); ++cx)
                    level = std::min(level, cellLevel(rows[cy][cx], rise));
            g.heights[size_t(y) * (w + 1) + x] = uint16_t(level / g.heightStep + 0.5f);
        }
    g.seaLevel = 10;
    g.forestTexelsPerCell = 4;
    g.forestAcross = 4 * w;
    g.forestDown = 4 * h;
    g.forestMap.assign(size_t(g.forestAcross) * g.forestDown * 4, 255);
    g.built = true;
    return out;
}

} // namespace qv::test
