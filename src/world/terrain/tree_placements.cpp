#include "base/lowbias32.h"
#include "world/terrain/ground_layer_steps.h"
#include "world/terrain/kind_triangles.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

constexpr uint32_t kSide = 48; // placements tried along a cell's side

bool grows(uint8_t cover)
{
    return cover == kCoverBare || cover == kCoverVegetation;
}

void placeKind(const TerrainSet& set, const TileKindTriangles& kind, uint32_t index, TerrainGround& ground)
{
    const size_t first = ground.placements.size();
    const uint32_t s0 = index * 7919u;
    const float step = set.cell / float(kSide);
    for (uint32_t r = 0; r < kSide; ++r)
        for (uint32_t c = 0; c < kSide; ++c) {
            const uint32_t h = lowbias32(c + s0 + 1 + r * 131);
            const float x = (float(c) + 0.5f + (float(h & 1023) / 1023 - 0.5f) * 0.9f) * step - set.cell / 2;
            const float z = (float(r) + 0.5f + (float((h >> 10) & 1023) / 1023 - 0.5f) * 0.9f) * step - set.cell / 2;
            std::array<float, 3> w{};
            const GroundTriangle* t = kind.lowestAt(x, z, w);
            if (t && grows(t->cover))
                ground.placements.push_back(
                    {x, float(ground.placements.size() - first), z, float((h >> 20) & 1023) / 1023});
        }
    const uint32_t count = uint32_t(ground.placements.size() - first);
    uint32_t s = lowbias32(index + 1);
    for (uint32_t k = count; k >= 2; --k) {
        s = lowbias32(s + k);
        std::swap(ground.placements[first + k - 1], ground.placements[first + s % k]);
    }
}

// Per cover class, the mean colour and palette row of the quads whose texture line has a
// colour.
void coverColours(const TerrainSet& set, TerrainGround& ground)
{
    for (const TerrainKind& kind : set.kinds)
        for (const TerrainQuad& quad : kind.quads) {
            const int32_t page = set.pageIndex(quad.page, quad.pageY);
            if (quad.raise != kRaisePlain || page < 0)
                continue;
            std::array<int32_t, 3> sums{};
            const int samples = set.quadLineColours(quad, page, sums);
            if (samples == 0)
                continue;
            const uint8_t cover = quad.cover & 3;
            ++ground.coverQuads[cover];
            for (size_t c = 0; c < 3; ++c)
                ground.coverColour[cover][c] += float(sums[c]) / float(samples);
            ground.coverRow[cover] += float(
                quad.paletteRow >= set.palette_row_base ? quad.paletteRow - set.palette_row_base : quad.paletteRow);
        }
    for (size_t cover = 0; cover < 4; ++cover) {
        if (ground.coverQuads[cover] == 0)
            continue;
        for (float& c : ground.coverColour[cover])
            c /= float(ground.coverQuads[cover]);
        ground.coverRow[cover] /= float(ground.coverQuads[cover]);
    }
}

} // namespace

void placeTrees(const TerrainSet& set, const std::vector<TileKindTriangles>& triangles, TerrainGround& ground)
{
    ground.placements.clear();
    ground.placementRanges.clear();
    ground.placementKinds.clear();
    for (size_t k = 0; k < triangles.size(); ++k) {
        const uint32_t first = uint32_t(ground.placements.size());
        const auto& tris = triangles[k].ground;
        if (std::any_of(tris.begin(), tris.end(), [](const GroundTriangle& t) { return grows(t.cover); }))
            placeKind(set, triangles[k], uint32_t(k), ground);
        const uint32_t count = uint32_t(ground.placements.size()) - first;
        ground.placementRanges.push_back({first, count});
        if (count > 0) {
            ++ground.kindsWithPlacements;
        } else {
            ++ground.kindsWithoutPlacements;
            for (const GroundTriangle& t : tris)
                ++ground.unplacedTriangles[t.cover & 3];
        }
    }
    coverColours(set, ground);

    const uint32_t b = ground.forestTexelsPerCell;
    for (uint32_t row = 0; row < set.grid_height; ++row)
        for (uint32_t column = 0; column < set.grid_width; ++column) {
            const uint32_t kind = set.mapKind(column, row);
            if (!set.validKind(kind))
                continue;
            const bool unplaced = ground.placementRanges[kind - 1][1] == 0;
            ground.cellsWithoutPlacement += unplaced;
            const size_t texel = size_t(b / 2 + row * b) * ground.forestAcross + (b / 2 + column * b);
            const float density = texel * 4 < ground.forestMap.size() ? float(ground.forestMap[texel * 4]) / 255 : 0;
            if (density <= 0.4f)
                continue;
            ++ground.forestCells;
            if (unplaced) {
                ++ground.forestCellsNoPlacement;
                ground.claimedDensity += density;
            }
        }
    if (ground.forestCellsNoPlacement > 0)
        ground.claimedDensity /= float(ground.forestCellsNoPlacement);

    ground.placementCount = uint32_t(ground.placements.size());
    for (const auto& range : ground.placementRanges) {
        ground.placementKinds.push_back({float(range[0]), float(range[1]), 0, 0});
        ground.mostPlacements = std::max(ground.mostPlacements, float(range[1]));
    }
}

} // namespace qv
