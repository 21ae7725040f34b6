#include "world/terrain/feature_distance.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Track brick numbers fit bits 0-14 of the mark word.
constexpr uint32_t kTrackBrickLimit = 32767;

// The border's cover (0..1) at a point, bilinear between nodes; 1 without a cover of the
// grid's size.
float coverAt(const std::vector<float>& cover, const NodeGrid& grid, float x, float z)
{
    if (cover.empty())
        return 1;
    return sampleBilinear(cover, grid.nodesAcross, grid.nodesDown,
                          (x / grid.cell - float(grid.originX)) * float(grid.nodesPerCell) - 0.5f,
                          (z / grid.cell - float(grid.originZ)) * float(grid.nodesPerCell) - 0.5f);
}

// The tracks as the distance asks for them, in map units, widths as half widths; the
// shapes and running lengths the entries point into.
struct TrackReaches {
    std::vector<TrackShape> shapes;
    std::vector<std::vector<float>> along;
    std::vector<Track> tracks;
};

void trackReaches(const LandUse& use, float units, TrackReaches& out)
{
    out.shapes.reserve(use.tracks.size());
    out.along.reserve(use.tracks.size());
    for (const LandTrack& track : use.tracks) {
        out.shapes.push_back({track.ring, track.radius, track.points});
        std::vector<float>& along = out.along.emplace_back();
        Track t;
        t.shape = &out.shapes.back();
        t.width = track.width * 0.5f / units;
        t.fadeLength = track.fade / units;
        const float reach = 4 * t.width;
        const float* p = track.points.data();
        if (track.ring) {
            t.box = boxOf(track.points).widened(track.radius / units + reach);
        } else {
            t.box = boxOf(track.points).widened(reach);
            along.push_back(0);
            for (size_t k = 2; k + 1 < track.points.size(); k += 2)
                along.push_back(along.back() + std::hypot(p[k] - p[k - 2], p[k + 1] - p[k - 1]));
            t.fadeEnd = along.back();
        }
        t.along = along;
        out.tracks.push_back(t);
    }
}

// Bit 31 where a site whose ground is meadow reaches the cell and no other site does.
void hideArt(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units, float band)
{
    std::vector<uint8_t> meadow(layers.cellMarks.size()), other(layers.cellMarks.size());
    for (const LandSite& site : use.sites) {
        if (site.points.size() < 2)
            continue;
        const PointBox box = boxOf(site.points);
        const float pad = site.meadowGround ? (1.5f * site.margin + band) / units : site.core / units;
        int64_t x0, x1, z0, z1;
        cellRange(box.minX - pad, box.maxX + pad, grid.cell, grid.originX, layers.cellsAcross, x0, x1);
        cellRange(box.minZ - pad, box.maxZ + pad, grid.cell, grid.originZ, layers.cellsDown, z0, z1);
        for (int64_t z = z0; z <= z1; ++z)
            for (int64_t x = x0; x <= x1; ++x)
                (site.meadowGround ? meadow : other)[size_t(z) * layers.cellsAcross + size_t(x)] = 1;
    }
    for (size_t i = 0; i < meadow.size(); ++i)
        if (meadow[i] && !other[i]) {
            layers.cellMarks[i] |= kMarkArtHidden;
            ++layers.artHiddenCells;
        }
}

} // namespace

void buildTracks(const LandUse& use, const NodeGrid& grid, LandUseLayers& layers, float units, float band,
                 const std::vector<uint8_t>& cover)
{
    layers.cellMarks.clear();
    layers.trackBricks.clear();
    layers.tracks = layers.trackBrickCount = layers.artHiddenCells = 0;
    layers.meadowGroundSites = uint32_t(
        std::count_if(use.sites.begin(), use.sites.end(), [](const LandSite& s) { return s.meadowGround; }));
    if ((use.tracks.empty() && layers.meadowGroundSites == 0 && use.plans.empty()) || grid.nodesPerCell == 0)
        return;
    layers.cellsAcross = grid.nodesAcross / grid.nodesPerCell;
    layers.cellsDown = grid.nodesDown / grid.nodesPerCell;
    layers.cellMarks.assign(size_t(layers.cellsAcross) * layers.cellsDown, 0);
    hideArt(use, grid, layers, units, band);
    if (use.tracks.empty())
        return;
    TrackReaches entries;
    trackReaches(use, units, entries);
    const std::vector<Track>& reaches = entries.tracks;
    layers.tracks = uint32_t(reaches.size());
    PointBox all = reaches[0].box;
    for (const Track& t : reaches)
        all = {std::min(all.minX, t.box.minX), std::min(all.minZ, t.box.minZ), std::max(all.maxX, t.box.maxX),
               std::max(all.maxZ, t.box.maxZ)};
    int64_t c0, c1, r0, r1;
    cellRange(all.minX, all.maxX, grid.cell, grid.originX, layers.cellsAcross, c0, c1);
    cellRange(all.minZ, all.maxZ, grid.cell, grid.originZ, layers.cellsDown, r0, r1);
    std::vector<float> shares;
    if (!cover.empty() && cover.size() == size_t(grid.nodesAcross) * grid.nodesDown)
        for (uint8_t c : cover)
            shares.push_back(float(c) / 255);
    constexpr uint32_t side = kTrackBrickSide;
    std::vector<uint8_t> brick(size_t(side) * side * 2);
    for (int64_t row = r0; row <= r1; ++row)
        for (int64_t column = c0; column <= c1; ++column) {
            const float x0 = grid.cell * float(grid.originX + column);
            const float z0 = grid.cell * float(grid.originZ + row);
            const bool reached = std::any_of(reaches.begin(), reaches.end(),
                                             [&](const Track& t) { return t.box.meets(x0, z0, grid.cell); });
            if (!reached)
                continue;
            bool drawn = false;
            for (uint32_t a = 0; a < side; ++a)
                for (uint32_t j = 0; j < side; ++j) {
                    const float x = x0 + (float(j) - 0.5f) * grid.cell / 256;
                    const float z = z0 + (float(a) - 0.5f) * grid.cell / 256;
                    float d = 0, fade = 0;
                    trackDistance(reaches, units, x, z, d, fade);
                    if (d < 4)
                        fade *= 1 - std::clamp(coverAt(shares, grid, x, z), 0.0f, 1.0f);
                    uint8_t* texel = &brick[(size_t(a) * side + j) * 2];
                    texel[0] = byteOf(double(d) * 0.25 * 255);
                    texel[1] = byteOf(double(fade) * 255);
                    drawn = drawn || (texel[0] < 255 && texel[1] > 0);
                }
            if (!drawn || layers.trackBrickCount + 1 >= kTrackBrickLimit)
                continue;
            layers.cellMarks[size_t(row) * layers.cellsAcross + size_t(column)] |= ++layers.trackBrickCount;
            layers.trackBricks.insert(layers.trackBricks.end(), brick.begin(), brick.end());
        }
    // A store of one brick gets a second that draws nothing.
    if (layers.trackBrickCount == 1) {
        const size_t start = layers.trackBricks.size();
        layers.trackBricks.resize(start + brick.size(), 0);
        for (size_t k = start; k < layers.trackBricks.size(); k += 2)
            layers.trackBricks[k] = 255;
    }
}

} // namespace qv
