#include "world/terrain/ground_water.h"

#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Shallower water than this counts in the shallow share (metres).
constexpr float kShallowMetres = 12;

float rampUp(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The cover texels under each node: how many, how many water and how many urban.
struct Footprint {
    uint32_t texels = 0;
    uint32_t wet = 0;
    uint32_t urban = 0;
};

Footprint footprint(const TerrainGround& g, uint32_t npc, uint32_t x, uint32_t z)
{
    const uint64_t m = std::max(1u, g.texelsPerCell);
    const auto span = [&](uint32_t node, uint32_t limit, uint64_t& from, uint64_t& to) {
        from = m * node / npc;
        to = std::min<uint64_t>(std::max(m * (node + 1) / npc, from + 1), limit);
        from = std::min<uint64_t>(from, limit);
    };
    uint64_t c0, c1, r0, r1;
    span(x, g.texelsAcross, c0, c1);
    span(z, g.texelsDown, r0, r1);
    Footprint f;
    for (uint64_t r = r0; r < r1; ++r)
        for (uint64_t c = c0; c < c1; ++c) {
            const size_t t = size_t(r * g.texelsAcross + c);
            if (t >= g.cover.size())
                continue;
            ++f.texels;
            f.wet += g.cover[t] == kCoverWater;
            f.urban += g.cover[t] == kCoverUrban;
        }
    return f;
}

// The least height among the height nodes under a node.
float lowHeight(const TerrainGround& g, uint32_t npc, uint32_t x, uint32_t z)
{
    const float a = float(g.heightsPerCell) / float(npc);
    const auto range = [&](uint32_t node, uint32_t count, uint32_t& from, uint32_t& to) {
        from = std::min(uint32_t(std::floor(float(node) * a)), count - 1);
        to = std::min(uint32_t(std::floor(float(node + 1) * a)), count - 1);
    };
    uint32_t x0, x1, z0, z1;
    range(x, g.heightsAcross, x0, x1);
    range(z, g.heightsDown, z0, z1);
    uint16_t least = UINT16_MAX;
    for (uint32_t hz = z0; hz <= z1; ++hz)
        for (uint32_t hx = x0; hx <= x1; ++hx)
            least = std::min(least, g.heights[size_t(hz) * g.heightsAcross + hx]);
    return g.heightBase + g.heightStep * float(least);
}

class WaterBuild {
public:
    WaterBuild(const TerrainSet& set, const TerrainGround& ground, GroundWater& w, const std::atomic<bool>* cancel)
        : set_(set), g_(ground), w_(w), cancel_(cancel)
    {}

    // False when the build was abandoned.
    bool run();

private:
    bool abandoned() const { return cancelRequested(cancel_); }
    void findBodies();
    void classifyShores();
    bool fillFields();

    const TerrainSet& set_;
    const TerrainGround& g_;
    GroundWater& w_;
    const std::atomic<bool>* cancel_;
    size_t nodes_ = 0;
    std::vector<uint8_t> water_;
    std::vector<float> height_;
    std::vector<Footprint> footprints_;
    std::vector<int32_t> labels_;
    std::vector<WaterBody> bodies_; // by label - 1
    std::vector<uint8_t> rock_, sand_;
};

bool WaterBuild::run()
{
    const uint32_t npc = w_.nodesPerCell;
    nodes_ = size_t(w_.nodesAcross) * w_.nodesDown;
    water_.assign(nodes_, 0);
    height_.assign(nodes_, 0);
    footprints_.resize(nodes_);
    for (uint32_t z = 0; z < w_.nodesDown; ++z)
        for (uint32_t x = 0; x < w_.nodesAcross; ++x) {
            const size_t i = size_t(z) * w_.nodesAcross + x;
            footprints_[i] = footprint(g_, npc, x, z);
            water_[i] = footprints_[i].texels > 0 && 2 * footprints_[i].wet >= footprints_[i].texels;
            height_[i] = lowHeight(g_, npc, x, z);
        }
    if (abandoned())
        return false;
    w_.waterNodes = uint32_t(std::count(water_.begin(), water_.end(), 1));
    w_.waterShare = w_.nodes ? float(w_.waterNodes) / float(w_.nodes) : 0.0f;
    if (w_.waterNodes == 0) {
        w_.state = WaterState::noWater;
        return true;
    }
    findBodies();
    if (abandoned())
        return false;
    classifyShores();
    if (abandoned())
        return false;
    if (!fillFields())
        return false;
    for (const WaterBody& body : bodies_)
        if (body.nodes > 0)
            w_.bodies.push_back(body);
    w_.built = true;
    w_.state = WaterState::built;
    return true;
}

void WaterBuild::findBodies()
{
    const uint32_t count = labelRegions(water_, w_.nodesAcross, w_.nodesDown, labels_);
    bodies_.assign(count, WaterBody());
    std::vector<std::vector<float>> heights(count);
    for (uint32_t z = 0; z < w_.nodesDown; ++z)
        for (uint32_t x = 0; x < w_.nodesAcross; ++x) {
            const size_t i = size_t(z) * w_.nodesAcross + x;
            if (labels_[i] == 0)
                continue;
            WaterBody& body = bodies_[size_t(labels_[i] - 1)];
            body.label = labels_[i];
            ++body.nodes;
            body.touchesEdge = body.touchesEdge || x == 0 || z == 0 || x + 1 == w_.nodesAcross || z + 1 == w_.nodesDown;
            heights[size_t(labels_[i] - 1)].push_back(height_[i]);
        }
    const WaterBody* largest = nullptr;
    for (size_t k = 0; k < bodies_.size(); ++k) {
        WaterBody& body = bodies_[k];
        std::vector<float>& h = heights[k];
        if (h.empty())
            continue;
        std::sort(h.begin(), h.end());
        const size_t n = h.size();
        body.level = h[n / 2];
        body.spread = w_.units * (h[size_t(std::floor(0.9 * double(n)))] - h[size_t(std::floor(0.1 * double(n)))]);
        body.area = float(n) * w_.nodeMetres * w_.nodeMetres;
        (body.touchesEdge ? w_.seaBodies : w_.inlandBodies) += 1;
        (body.touchesEdge ? w_.seaNodes : w_.inlandNodes) += body.nodes;
        if (!largest || body.nodes > largest->nodes)
            largest = &body;
    }
    w_.surfaceLevel = largest ? largest->level : g_.seaLevel;
    w_.surface = w_.units * w_.surfaceLevel;
    for (const WaterBody& body : bodies_)
        if (body.nodes > 0 && std::fabs(w_.units * (body.level - w_.surfaceLevel)) > w_.params.levelTolerance) {
            ++w_.bodiesOffLevel;
            w_.nodesOffLevel += body.nodes;
        }
}

void WaterBuild::classifyShores()
{
    const WaterShoreParams& p = w_.params;
    const uint32_t across = w_.nodesAcross, down = w_.nodesDown, npc = w_.nodesPerCell;
    const float span = std::max(w_.nodeMetres, p.slopeSpan);
    const int64_t r = std::max<int64_t>(1, std::llround(double(span) / double(w_.nodeMetres)));
    rock_.assign(nodes_, 0);
    sand_.assign(nodes_, 0);
    for (uint32_t z = 0; z < down; ++z)
        for (uint32_t x = 0; x < across; ++x) {
            const size_t i = size_t(z) * across + x;
            if (water_[i])
                continue;
            const bool shore = (x > 0 && water_[i - 1]) || (x + 1 < across && water_[i + 1]) ||
                               (z > 0 && water_[i - across]) || (z + 1 < down && water_[i + across]);
            if (!shore)
                continue;
            float top = height_[i];
            for (int64_t dz = -r; dz <= r; ++dz)
                for (int64_t dx = -r; dx <= r; ++dx) {
                    const int64_t nx = int64_t(x) + dx, nz = int64_t(z) + dz;
                    if (nx < 0 || nz < 0 || nx >= int64_t(across) || nz >= int64_t(down))
                        continue;
                    const size_t n = size_t(nz) * across + size_t(nx);
                    if (!water_[n])
                        top = std::max(top, height_[n]);
                }
            const float slope = w_.units * (top - height_[i]) / std::max(1.0f, span);
            bool rocky = slope > p.cliffSlope;
            if (!rocky && p.builtKinds && !g_.cellKinds.empty()) {
                const uint32_t column = std::min(x / npc, set_.grid_width - 1);
                const uint32_t row = std::min(z / npc, set_.grid_height - 1);
                const size_t c = size_t(row) * set_.grid_width + column;
                const uint32_t kind = c < g_.cellKinds.size() ? g_.cellKinds[c] : 0;
                rocky = set_.validKind(kind) && set_.kinds[kind - 1].marked;
            }
            const Footprint& f = footprints_[i];
            if (!rocky && f.texels > 0)
                rocky = p.builtShare <= 0 ? f.urban > 0 : float(f.urban) >= p.builtShare * float(f.texels);
            (rocky ? rock_ : sand_)[i] = 1;
            (rocky ? w_.rockShoreNodes : w_.sandShoreNodes) += 1;
        }
}

bool WaterBuild::fillFields()
{
    const WaterShoreParams& p = w_.params;
    std::vector<float> toRock, toSand;
    distanceField(rock_, w_.nodesAcross, w_.nodesDown, toRock);
    distanceField(sand_, w_.nodesAcross, w_.nodesDown, toSand);
    const float nm = w_.nodeMetres;
    const float npc = float(w_.nodesPerCell);
    w_.fields.assign(nodes_ * 4, 0);
    double depthSum = 0, exposureSum = 0;
    uint32_t shallow = 0;
    for (uint32_t z = 0; z < w_.nodesDown; ++z) {
        for (uint32_t x = 0; x < w_.nodesAcross; ++x) {
            const size_t i = size_t(z) * w_.nodesAcross + x;
            const float d = nm * std::min(toRock[i], toSand[i]);
            const float b = std::max(nm, 0.25f * std::max(1.0f, d));
            const float sandSide = rampUp((nm * toRock[i] - nm * toSand[i] + b) / (2 * b));
            const float far = p.sandReach > 0 ? rampUp((d - p.sandReach) / p.sandReach)
                                              : (d >= 2 * p.sandReach ? 1.0f : 0.0f);
            const float weight = sandSide * (1 - far);
            const float shelf = p.shelfRock + weight * (p.shelfSand - p.shelfRock);
            float depth = (1 - std::exp(-d / std::max(1.0f, shelf))) * p.deep;
            if (p.shoal > 0) {
                const float cellMetres = w_.units * w_.cell;
                const float n = warpedNoise(cellMetres * (float(w_.originX) + float(x) / npc) / p.shoalScale,
                                            cellMetres * (float(w_.originZ) + float(z) / npc) / p.shoalScale, p.seed);
                depth *= 1 + p.shoal * n * (1 - depth / w_.fullDepth);
            }
            const float exposure = rampUp(d / std::max(1.0f, p.shelter));
            if (water_[i]) {
                WaterBody& body = bodies_[size_t(labels_[i] - 1)];
                const float stated = w_.units * (body.level - height_[i]);
                if (stated > 0.05f) {
                    ++w_.statedBottomNodes;
                    w_.deepestStatedBottom = std::max(w_.deepestStatedBottom, stated);
                    depth = std::max(depth, stated);
                }
                depthSum += depth;
                shallow += depth < kShallowMetres;
                exposureSum += exposure;
                body.widest = std::max(body.widest, d);
            }
            depth = std::clamp(depth, 0.0f, w_.fullDepth);
            uint8_t* node = &w_.fields[4 * i];
            node[0] = byteOf(255.0 * std::clamp(double(depth) / w_.fullDepth, 0.0, 1.0));
            node[1] = byteOf(255.0 * std::clamp(double(d) / w_.shoreScale, 0.0, 1.0));
            node[2] = byteOf(255.0 * std::clamp(double(weight), 0.0, 1.0));
            node[3] = byteOf(255.0 * std::clamp(double(exposure), 0.0, 1.0));
        }
        if (z % 64 == 0 && abandoned())
            return false;
    }
    for (size_t i = 0; i < nodes_; ++i)
        if (water_[i]) {
            const WaterBody& body = bodies_[size_t(labels_[i] - 1)];
            const float fetch = rampUp(2 * body.widest / std::max(1.0f, p.fullFetch));
            w_.fields[4 * i + 3] = byteOf(double(fetch) * w_.fields[4 * i + 3]);
        }
    w_.depthMean = float(depthSum / w_.waterNodes);
    w_.exposureMean = float(exposureSum / w_.waterNodes);
    w_.shallowShare = float(shallow) / float(w_.waterNodes);
    return true;
}

} // namespace

void buildGroundWater(const TerrainSet& set, const TerrainGround& ground, const WaterShoreParams& params,
                      GroundWater& w, const std::atomic<bool>* cancel)
{
    const StepClock::time_point start = StepClock::now();
    w = GroundWater();
    w.params = params;
    layNodeGrid(w, set, uint32_t(std::max(1, params.nodesPerCell)));
    w.fullDepth = std::max(1.0f, params.deep);
    w.shoreScale = std::max(1.0f, params.shoreScale);
    if (!params.enabled)
        w.state = WaterState::off;
    else if (set.grid_width == 0 || set.grid_height == 0)
        w.state = WaterState::noMap;
    else if (ground.cover.empty() || ground.heights.empty() || ground.heightsAcross == 0 || ground.heightsDown == 0)
        w.state = WaterState::noCoverMap;
    else if (!WaterBuild(set, ground, w, cancel).run()) {
        const WaterShoreParams kept = w.params;
        w = GroundWater();
        w.params = kept;
        w.state = WaterState::abandoned;
    }
    w.buildSeconds = float(secondsSince(start));
}

} // namespace qv
