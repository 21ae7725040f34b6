#include "world/terrain/forest_border.h"

#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/border_ramps.h"
#include "world/terrain/feature_distance.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/land_use.h"
#include "world/terrain/land_use_layers.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

// The water and made classes of each node from the cover texels of its footprint.
void coverClasses(const TerrainGround& ground, const ForestBorder& b, std::vector<uint8_t>& water,
                  std::vector<uint8_t>& made)
{
    const uint32_t m = std::max(1u, ground.texelsPerCell), npc = b.nodesPerCell;
    water.assign(size_t(b.nodesAcross) * b.nodesDown, 0);
    made.assign(water.size(), 0);
    const auto span = [&](uint32_t node, uint32_t limit, uint32_t& from, uint32_t& to) {
        from = uint32_t(uint64_t(m) * node / npc);
        to = uint32_t(std::max(uint64_t(m) * (node + 1) / npc, uint64_t(from) + 1));
        from = std::min(from, limit);
        to = std::min(to, limit);
    };
    for (uint32_t z = 0; z < b.nodesDown; ++z) {
        uint32_t r0, r1;
        span(z, ground.texelsDown, r0, r1);
        for (uint32_t x = 0; x < b.nodesAcross; ++x) {
            uint32_t c0, c1;
            span(x, ground.texelsAcross, c0, c1);
            uint32_t n = 0, wet = 0, urban = 0;
            for (uint32_t r = r0; r < r1; ++r)
                for (uint32_t c = c0; c < c1; ++c) {
                    const size_t t = size_t(r) * ground.texelsAcross + c;
                    if (t >= ground.cover.size())
                        continue;
                    ++n;
                    wet += ground.cover[t] == kCoverWater;
                    urban += ground.cover[t] == kCoverUrban;
                }
            if (n == 0)
                continue;
            const size_t i = size_t(z) * b.nodesAcross + x;
            water[i] = 4 * wet >= n;
            made[i] = 4 * urban >= n;
        }
    }
}

// Nodes whose mask distance is at most `reach`.
std::vector<uint8_t> within(const std::vector<uint8_t>& mask, const ForestBorder& b, float reach)
{
    std::vector<float> d;
    distanceField(mask, b.nodesAcross, b.nodesDown, d);
    std::vector<uint8_t> out(mask.size());
    for (size_t i = 0; i < d.size(); ++i)
        out[i] = d[i] <= reach;
    return out;
}

// Dense nodes: at least townShare of the window of radius r about them holds structure nodes.
std::vector<uint8_t> denseNodes(const std::vector<uint8_t>& structure, const ForestBorder& b, int64_t r)
{
    const size_t w = b.nodesAcross, h = b.nodesDown;
    std::vector<uint32_t> sums((w + 1) * (h + 1), 0);
    for (size_t z = 0; z < h; ++z)
        for (size_t x = 0; x < w; ++x)
            sums[(z + 1) * (w + 1) + x + 1] = structure[z * w + x] + sums[z * (w + 1) + x + 1] +
                                              sums[(z + 1) * (w + 1) + x] - sums[z * (w + 1) + x];
    std::vector<uint8_t> dense(w * h);
    for (int64_t z = 0; z < int64_t(h); ++z)
        for (int64_t x = 0; x < int64_t(w); ++x) {
            const size_t x0 = size_t(std::max<int64_t>(0, x - r)),
                         x1 = size_t(std::min<int64_t>(int64_t(w) - 1, x + r));
            const size_t z0 = size_t(std::max<int64_t>(0, z - r)),
                         z1 = size_t(std::min<int64_t>(int64_t(h) - 1, z + r));
            const uint32_t count = sums[(z1 + 1) * (w + 1) + x1 + 1] - sums[z0 * (w + 1) + x1 + 1] -
                                   sums[(z1 + 1) * (w + 1) + x0] + sums[z0 * (w + 1) + x0];
            const double window = double(x1 - x0 + 1) * double(z1 - z0 + 1);
            dense[size_t(z) * w + size_t(x)] = double(b.params.townShare) * window <= double(count);
        }
    return dense;
}

void recordOverlay(const LandUse& use, ForestBorder& b)
{
    b.overlayRead = true;
    b.overlayRoads = !use.roads.empty();
    b.overlayTowns = !use.towns.empty();
    b.overlayWater = !use.water.empty();
    b.overlayTraced = use.traced;
    b.overlaySites = !use.sites.empty();
    b.features = uint32_t(use.roads.size() + use.towns.size() + use.water.size() + use.sites.size() +
                          use.tracks.size() + use.plans.size() + use.ways.size());
    b.badLines = uint32_t(use.errors);
    b.siteCount = uint32_t(use.sites.size());
    b.overlayNote = use.firstError;
}

// The forest-map texels a land-use road reaches: every texel whose square comes within a
// road's half width, so whose centre lies within that and half the texel's diagonal. Neither
// the forest nor the meadows' scrub may stand a tree on them.
void markRoadTexels(const LandUse& use, const TerrainGround& ground, ForestBorder& b)
{
    const uint32_t t = ground.forestTexelsPerCell;
    if (use.roads.empty() || t == 0)
        return;
    LandUse widened;
    widened.roads = use.roads;
    const float diagonal = std::sqrt(2.0f) * b.units * b.cell / float(t);
    for (LandRoad& road : widened.roads)
        road.width += diagonal;
    const RasterFrame texels{ground.forestAcross, ground.forestDown, t, b.cell, b.originX, b.originZ, b.units};
    widened.rasterise(texels, &b.roadTexels, nullptr, nullptr);
}

void abandon(ForestBorder& b, StepClock::time_point start)
{
    b.state = BorderState::abandoned;
    b.buildSeconds = float(secondsSince(start));
}

} // namespace

void buildForestBorder(const TerrainSet& set, const TerrainGround& ground, const TerrainBorderParams& params,
                       ForestBorder& b, const std::atomic<bool>* cancel, LandUseLayers* layers)
{
    const StepClock::time_point start = StepClock::now();
    b = ForestBorder();
    if (layers)
        *layers = LandUseLayers();
    b.params = params;
    layNodeGrid(b, set, params.nodesPerCell);
    const float perNode = b.nodeMetres > 0 ? 1 / b.nodeMetres : 0;
    const float cellMetres = b.units * b.cell;
    b.townRadius = params.townRadius;
    if (!(b.townRadius > 0)) {
        b.townRadius = cellMetres * 1.79994845f / std::max(params.townShare, 0.02f);
        b.townRadiusDerived = true;
    }
    b.smoothing = params.smooth;
    if (!(b.smoothing > 0)) {
        b.smoothing = cellMetres * 0.82f;
        b.smoothDerived = true;
    }
    b.params.townRadius = b.townRadius;
    b.params.smooth = b.smoothing;

    LandUse use;
    if (params.overlay && !set.folder.empty()) {
        if (readLandUse(set.folder, use))
            recordOverlay(use, b);
        else
            b.overlayNote = use.firstError;
    }
    const RasterFrame frame{b.nodesAcross, b.nodesDown, b.nodesPerCell, b.cell, b.originX, b.originZ, b.units};

    if (!params.enabled || set.grid_width == 0 || ground.cover.empty()) {
        b.state = !params.enabled       ? BorderState::off
                  : set.grid_width == 0 ? BorderState::noMap
                                        : BorderState::noCoverMap;
        b.fullForestNodes = b.nodes;
        b.buildSeconds = float(secondsSince(start));
        return;
    }
    const size_t nodes = size_t(b.nodesAcross) * b.nodesDown;
    std::vector<uint8_t> water, made, structure(nodes, 0);
    coverClasses(ground, b, water, made);
    for (uint32_t row = 0; row < set.grid_height; ++row)
        for (uint32_t column = 0; column < set.grid_width; ++column) {
            const uint32_t kind = set.mapKind(column, row);
            if (!set.validKind(kind) || !set.kinds[kind - 1].marked)
                continue;
            for (uint32_t z = 0; z < b.nodesPerCell; ++z)
                for (uint32_t x = 0; x < b.nodesPerCell; ++x) {
                    const size_t i = size_t(row * b.nodesPerCell + z) * b.nodesAcross + column * b.nodesPerCell + x;
                    made[i] = structure[i] = 1;
                }
        }
    for (size_t i = 0; i < nodes; ++i)
        if (water[i])
            made[i] = structure[i] = 0;
    if (cancelRequested(cancel))
        return abandon(b, start);
    if (b.overlayWater) {
        std::vector<uint8_t> drawn;
        use.rasterise(frame, nullptr, nullptr, &drawn);
        for (size_t i = 0; i < nodes; ++i)
            if (drawn[i])
                water[i] = 1, made[i] = structure[i] = 0;
    }

    // Sea is water that reaches the grid's edge; the rest is river.
    std::vector<uint8_t> sea(nodes, 0), river(nodes, 0);
    std::vector<int32_t> labels;
    const uint32_t regions = labelRegions(water, b.nodesAcross, b.nodesDown, labels);
    std::vector<uint8_t> edgeRegion(size_t(regions) + 1, 0);
    for (uint32_t z = 0; z < b.nodesDown; ++z)
        for (uint32_t x = 0; x < b.nodesAcross; ++x)
            if (x == 0 || z == 0 || x + 1 == b.nodesAcross || z + 1 == b.nodesDown)
                edgeRegion[size_t(labels[size_t(z) * b.nodesAcross + x])] = 1;
    for (size_t i = 0; i < nodes; ++i)
        if (water[i])
            (edgeRegion[size_t(labels[i])] ? sea : river)[i] = 1;
    if (cancelRequested(cancel))
        return abandon(b, start);

    // Towns: dense structure, closed, then the made nodes near it.
    const int64_t r = std::max<int64_t>(1, std::lround(double(b.townRadius) * perNode));
    const std::vector<uint8_t> dense = denseNodes(structure, b, r);
    std::vector<uint8_t> town = dense;
    const float close = perNode * params.townClose;
    if (close > 0) {
        town = within(town, b, close);
        std::vector<float> scratch;
        erodeMask(town, b.nodesAcross, b.nodesDown, close, scratch);
    }
    const float nearReach = std::max(close, b.townRadius * perNode);
    const std::vector<uint8_t> near = nearReach > 0 ? within(dense, b, nearReach) : dense;
    std::vector<uint8_t> road(nodes, 0);
    for (size_t i = 0; i < nodes; ++i) {
        town[i] = (town[i] || (made[i] && near[i])) && !water[i];
        road[i] = made[i] && !town[i];
    }
    if (b.overlayRoads || b.overlayTowns) {
        std::vector<uint8_t> drawnRoads, drawnTowns;
        use.rasterise(frame, &drawnRoads, &drawnTowns, nullptr);
        for (size_t i = 0; i < nodes; ++i) {
            if (b.overlayTowns)
                town[i] = drawnTowns[i] && !water[i];
            if (b.overlayRoads)
                road[i] = drawnRoads[i] && !water[i] && !town[i];
            else
                road[i] = road[i] && !town[i];
            made[i] = (town[i] || road[i]) && !water[i];
        }
    }
    if (cancelRequested(cancel))
        return abandon(b, start);
    for (size_t i = 0; i < nodes; ++i) {
        b.seaNodes += sea[i];
        b.riverNodes += river[i];
        b.townNodes += town[i];
        b.roadNodes += road[i];
    }

    std::vector<float> cover(nodes, 1.0f), clearance(nodes, 1.0f);
    BorderField field{b, cover, clearance};
    const std::vector<uint8_t> classes[4] = {sea, river, town, road};
    const bool authored[4] = {false, b.overlayWater, b.overlayTowns, b.overlayRoads};
    if (!rampFromClasses(field, classes, authored, cancel, b.townDistance)) {
        b.townDistance.clear();
        return abandon(b, start);
    }
    rampFromMapEdge(field);
    if (b.overlaySites)
        b.siteNodes = rampFromSites(field, use.sites);

    // The town's own meadow: open within the town away from its edge, elsewhere the share the
    // town and the sites cleared.
    std::vector<uint8_t> open(nodes);
    for (size_t i = 0; i < nodes; ++i)
        open[i] = !town[i] && !water[i];
    std::vector<float> d2;
    distanceField(open, b.nodesAcross, b.nodesDown, d2);
    b.townMeadow.resize(nodes);
    for (size_t i = 0; i < nodes; ++i) {
        float v = clearance[i];
        if (town[i]) {
            const float t = std::clamp((d2[i] / float(b.nodesPerCell) - 1.5f) * 2, 0.0f, 1.0f);
            v = t * t * (3 - 2 * t);
        }
        b.townMeadow[i] = byteOf(255.0 * v);
    }
    if (params.classMap) {
        b.classMap.resize(nodes);
        for (size_t i = 0; i < nodes; ++i)
            b.classMap[i] = uint8_t(sea[i]                 ? BorderClass::sea
                                    : river[i]             ? BorderClass::river
                                    : town[i]              ? BorderClass::town
                                    : (road[i] || made[i]) ? BorderClass::road
                                                           : BorderClass::other);
    }
    b.cover.resize(nodes);
    uint32_t land = 0, landBare = 0;
    for (size_t i = 0; i < nodes; ++i) {
        const float v = water[i] || made[i] ? 0.0f : cover[i];
        b.cover[i] = byteOf(255.0 * v);
        if (v <= 0.002f)
            ++b.clearedNodes;
        else if (v >= 0.998f)
            ++b.fullForestNodes;
        else
            ++b.bufferNodes;
        if (!sea[i]) {
            ++land;
            landBare += b.cover[i] == 0;
        }
    }
    b.landCleared = land ? float(landBare) / float(land) : 0.0f;
    if (layers) {
        const NodeGrid grid{b.nodesPerCell, b.nodesAcross, b.nodesDown, b.cell, b.originX, b.originZ};
        buildSiteZones(use, grid, *layers, b.units);
        buildTracks(use, grid, *layers, b.units, std::max(0.0f, params.band), b.cover);
        readGroundPictures(use, set.folder, grid, *layers, b.units);
        listPlanWays(use, grid, *layers, b.units);
    }
    markRoadTexels(use, ground, b);
    b.built = true;
    b.state = BorderState::built;
    b.buildSeconds = float(secondsSince(start));
}

void forestBorder(const TerrainSet& set, TerrainGround& ground, const TerrainBorderParams& params, ForestBorder& border,
                  const std::atomic<bool>* cancel, LandUseLayers* layers)
{
    buildForestBorder(set, ground, params, border, cancel, layers);
    const uint32_t t = ground.forestTexelsPerCell;
    if (!border.built || border.cover.empty() || ground.forestMap.empty() || t == 0)
        return;
    const uint32_t npc = border.nodesPerCell;
    const uint32_t k = std::max(1u, (npc + t - 1) / t);
    border.meadowAcross = ground.forestAcross;
    border.meadowDown = ground.forestDown;
    border.meadow.assign(size_t(ground.forestAcross) * ground.forestDown, 0);
    for (uint32_t i = 0; i < ground.forestDown; ++i)
        for (uint32_t j = 0; j < ground.forestAcross; ++j) {
            const uint64_t column = uint64_t(j) * npc / t, row = uint64_t(i) * npc / t;
            uint64_t coverSum = 0, meadowSum = 0;
            for (uint32_t dz = 0; dz < k; ++dz)
                for (uint32_t dx = 0; dx < k; ++dx) {
                    const uint64_t x = std::min<uint64_t>(column + dx, border.nodesAcross - 1);
                    const uint64_t z = std::min<uint64_t>(row + dz, border.nodesDown - 1);
                    const size_t n = size_t(z * border.nodesAcross + x);
                    coverSum += border.cover[n];
                    meadowSum += 255u - border.townMeadow[n];
                }
            const size_t texel = size_t(i) * ground.forestAcross + j;
            const bool road = texel < border.roadTexels.size() && border.roadTexels[texel] != 0;
            uint8_t& density = ground.forestMap[4 * texel];
            density = road ? 0 : uint8_t((coverSum / (uint64_t(k) * k) * density + 127) / 255);
            border.meadow[texel] = road ? 0 : uint8_t(meadowSum / (uint64_t(k) * k));
            border.meadowTexels += border.meadow[texel] >= 128;
        }
    std::vector<uint8_t>().swap(border.cover);
    std::vector<uint8_t>().swap(border.townMeadow);
    std::vector<uint8_t>().swap(border.roadTexels);
}

} // namespace qv
