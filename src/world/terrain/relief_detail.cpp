#include "world/terrain/relief.h"
#include "world/terrain/relief_file.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

constexpr uint32_t kDetailSide = 64;
constexpr uint32_t kBlock = kDetailSide + 1;
constexpr uint32_t kBlocksAcross = 64;
constexpr size_t kMostDetailCells = 32766;

} // namespace

void reliefDetail(const TerrainSet& set, const ReliefFile& file, TerrainGround& g)
{
    g.detailAtlas.clear();
    g.detailAcross = g.detailDown = g.detailCells = 0;
    g.detailAmplitude = g.detailMost = 0;
    const size_t count = file.detailCells.size();
    if (count == 0 || file.detailSide != kDetailSide || file.detailScale == 0 || count > kMostDetailCells ||
        set.grid_width == 0)
        return;
    g.detailAcross = std::max(set.grid_width, kBlocksAcross * kBlock);
    g.detailDown = uint32_t((count + kBlocksAcross - 1) / kBlocksAcross) * kBlock + set.grid_height;
    g.detailAtlas.assign(size_t(g.detailAcross) * g.detailDown, 0);
    const float scale = float(file.detailScale);
    const bool cellRanges = g.cellLow.size() == size_t(set.grid_width) * set.grid_height &&
                            g.cellHigh.size() == g.cellLow.size();
    int most = 0;
    for (size_t f = 0; f < count; ++f) {
        const uint32_t c = file.detailCells[f];
        const uint32_t column = c % set.grid_width, row = c / set.grid_width;
        if (row < set.grid_height)
            g.detailAtlas[size_t(row) * g.detailAcross + column] = int16_t(f + 1);
        const int16_t* block = file.detailBlocks.data() + f * kBlock * kBlock;
        const size_t top = set.grid_height + (f / kBlocksAcross) * kBlock, left = (f % kBlocksAcross) * kBlock;
        int lo = 0, hi = 0;
        for (uint32_t r = 0; r < kBlock; ++r)
            for (uint32_t k = 0; k < kBlock; ++k) {
                const int16_t v = block[r * kBlock + k];
                g.detailAtlas[(top + r) * g.detailAcross + left + k] = v;
                lo = std::min(lo, int(v));
                hi = std::max(hi, int(v));
                most = std::max(most, std::abs(int(v)));
            }
        if (cellRanges && c < g.cellLow.size()) {
            g.cellLow[c] += float(lo) / scale;
            g.cellHigh[c] += float(hi) / scale;
        }
        g.altitudeMin = std::min(g.altitudeMin, g.altitudeMin + float(lo) / scale);
        g.altitudeMax = std::max(g.altitudeMax, g.altitudeMax + float(hi) / scale);
    }
    g.detailCells = uint32_t(count);
    g.detailAmplitude = 32767 / scale;
    g.detailMost = float(most) / scale * (set.units > 0 ? set.units : 0.2028f);
}

} // namespace qv
