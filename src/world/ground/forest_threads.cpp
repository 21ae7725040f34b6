// The forest cull's threads over the frame's forest cells, thinned by the forest map.
#include "world/ground/forest_threads.h"

#include "world/ground/terrain_constants.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// Where a kind's placements stand about their cell's centre.
struct KindExtent {
    bool made = false;
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// A forest map texel's reach past the texel the device's rounding of a tree's place could
// take it into, the share's margin over the densest texel and the trees' reach widened by a
// thousandth: each only lets in trees the cull then drops by its own test.
constexpr float kTexelMargin = 0.01f;
constexpr float kShareMargin = 1e-5f;
constexpr float kReachMargin = 1.001f;

// What a cell's placements can pass: the trees' reach from the eye and the forest map.
class CellBounds {
public:
    CellBounds(const TerrainGround& ground, const TerrainConstants& c) : ground_(ground), c_(c)
    {
        across_ = c.tFoliageMap[0] > 0 ? uint32_t(c.tFoliageMap[0]) : 0;
        down_ = c.tFoliageMap[1] > 0 ? uint32_t(c.tFoliageMap[1]) : 0;
        mapped_ = across_ > 0 && down_ > 0 && c.tGrid[0] > 0 && ground.forestMap.size() >= size_t(across_) * down_ * 4;
        strength_ = std::clamp(c.tFoliageMap[3], 0.0f, 1.0f);
        extents_.resize(ground.placementKinds.size());
    }

    // Whether every placement of the cell at (x, z) of kind `kind` lies past the trees' reach
    // (`tFoliage3`.x from the eye), where the cull drops it.
    bool beyondReach(float x, float z, uint32_t kind)
    {
        const KindExtent& e = extent(kind);
        const float dx = std::max({x + e.x0 - c_.tCam[0], c_.tCam[0] - (x + e.x1), 0.0f});
        const float dz = std::max({z + e.z0 - c_.tCam[2], c_.tCam[2] - (z + e.z1), 0.0f});
        return std::sqrt(dx * dx + dz * dz) > c_.tFoliage3[0] * kReachMargin;
    }

    // The largest share a tree of the cell at (x, z) of kind `kind` can have and still stand:
    // past every share when the cull reads no forest map, or one this side cannot read.
    float bound(float x, float z, uint32_t kind)
    {
        if (!mapped_)
            return std::numeric_limits<float>::infinity();
        const KindExtent& e = extent(kind);
        const float scale = c_.tFoliageMap[2] / c_.tGrid[0];
        const auto texel = [&](float at, float origin, uint32_t size, float margin) {
            const float t = std::floor((at - origin) * scale + margin);
            return int64_t(std::clamp(t, 0.0f, float(size - 1)));
        };
        const int64_t i0 = texel(x + e.x0, c_.tOrigin[0], across_, -kTexelMargin);
        const int64_t i1 = texel(x + e.x1, c_.tOrigin[0], across_, kTexelMargin);
        const int64_t j0 = texel(z + e.z0, c_.tOrigin[1], down_, -kTexelMargin);
        const int64_t j1 = texel(z + e.z1, c_.tOrigin[1], down_, kTexelMargin);
        float best = 0;
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i) {
                const uint8_t* t = ground_.forestMap.data() + (size_t(j) * across_ + size_t(i)) * 4;
                if (t[3] >= 128) // water holds no tree
                    continue;
                best = std::max(best, float(t[0]) / 255.0f * (1.0f - float(t[2]) / 255.0f) * strength_);
            }
        return best * (1 + kShareMargin) + kShareMargin;
    }

private:
    const KindExtent& extent(uint32_t kind)
    {
        KindExtent& e = extents_[kind - 1];
        if (e.made)
            return e;
        e.made = true;
        const std::array<float, 4>& range = ground_.placementKinds[kind - 1];
        const size_t first = size_t(std::max(range[0], 0.0f));
        const size_t end = std::min(ground_.placements.size(), first + size_t(std::max(range[1], 0.0f)));
        e.x0 = e.z0 = std::numeric_limits<float>::max();
        e.x1 = e.z1 = std::numeric_limits<float>::lowest();
        for (size_t p = first; p < end; ++p) {
            e.x0 = std::min(e.x0, ground_.placements[p][0]);
            e.x1 = std::max(e.x1, ground_.placements[p][0]);
            e.z0 = std::min(e.z0, ground_.placements[p][2]);
            e.z1 = std::max(e.z1, ground_.placements[p][2]);
        }
        if (first >= end)
            e.x0 = e.x1 = e.z0 = e.z1 = 0;
        return e;
    }

    const TerrainGround& ground_;
    const TerrainConstants& c_;
    uint32_t across_ = 0;
    uint32_t down_ = 0;
    bool mapped_ = false;
    float strength_ = 0;
    std::vector<KindExtent> extents_;
};

// The placements a cell of one kind and one level tries, with the least and the largest share
// among them: a cell's bound above the largest lets all of them through, one at or below the
// least none (a share not a number is tested one by one).
struct TriedPlacements {
    bool made = false;
    size_t first = 0;
    size_t end = 0;
    float least = 0;
    float largest = 0;
    bool eachTested = false;
};

TriedPlacements triedPlacements(const TerrainGround& ground, uint32_t kind, uint32_t perCell)
{
    TriedPlacements tried;
    tried.made = true;
    const std::array<float, 4>& range = ground.placementKinds[kind - 1];
    // The placements k below the level's count and below the kind's (float(k) < its count).
    tried.first = size_t(std::max(range[0], 0.0f));
    const size_t inKind = range[1] > 0 ? size_t(std::ceil(range[1])) : 0;
    tried.end = std::max(tried.first,
                         std::min(ground.placements.size(), tried.first + std::min<size_t>(perCell, inKind)));
    tried.least = std::numeric_limits<float>::infinity();
    tried.largest = -std::numeric_limits<float>::infinity();
    for (size_t p = tried.first; p < tried.end; ++p) {
        const float share = ground.placements[p][3];
        tried.eachTested |= std::isnan(share);
        tried.least = std::min(tried.least, share);
        tried.largest = std::max(tried.largest, share);
    }
    return tried;
}

} // namespace

uint32_t forestBaseThreads(const TerrainConstants& c)
{
    return uint32_t(std::clamp<int64_t>(int64_t(c.tFoliage2[0]), 0, std::numeric_limits<uint32_t>::max()));
}

uint32_t forestThreadsPerCell(uint32_t base, uint32_t level)
{
    const uint64_t step = uint64_t(1) << level;
    return std::max<uint32_t>(1, uint32_t((uint64_t(base) + step - 1) / step));
}

void listForestThreads(const TerrainGround& ground, const TerrainConstants& c, uint32_t base, ForestFrame& forest)
{
    const size_t count = forest.instances.size();
    forest.threads.clear();
    forest.threadStart.assign(count + 1, 0);
    // A cell no level holds tries no placement.
    constexpr uint32_t kNoLevel = kForestLevels;
    std::vector<uint32_t> levelOf(count, kNoLevel);
    for (uint32_t level = 0; level < kForestLevels && base != 0; ++level) {
        const size_t first = std::min<size_t>(forest.levelStart[level], count);
        const size_t end = std::min(count, first + forest.levelCount[level]);
        std::fill(levelOf.begin() + ptrdiff_t(first), levelOf.begin() + ptrdiff_t(end), level);
    }
    CellBounds bounds(ground, c);
    std::vector<std::array<TriedPlacements, kForestLevels>> tried(ground.placementKinds.size());
    for (size_t n = 0; n < count; ++n) {
        forest.threadStart[n] = uint32_t(forest.threads.size());
        const ForestInstance& cell = forest.instances[n];
        const auto kind = uint32_t(std::max(cell.kind, 0.0f));
        const uint32_t level = levelOf[n];
        if (level == kNoLevel || kind == 0 || kind > ground.placementKinds.size() ||
            bounds.beyondReach(cell.x, cell.z, kind))
            continue;
        TriedPlacements& t = tried[kind - 1][level];
        if (!t.made)
            t = triedPlacements(ground, kind, forestThreadsPerCell(base, level));
        const float share = bounds.bound(cell.x, cell.z, kind);
        if (!t.eachTested && !(share > t.least))
            continue;
        if (!t.eachTested && share > t.largest) {
            const size_t at = forest.threads.size();
            forest.threads.resize(at + (t.end - t.first));
            for (size_t p = t.first; p < t.end; ++p)
                forest.threads[at + p - t.first] = {uint32_t(n), uint32_t(p - t.first)};
            continue;
        }
        const std::array<float, 4>* placements = ground.placements.data();
        for (size_t p = t.first; p < t.end; ++p)
            if (placements[p][3] < share)
                forest.threads.push_back({uint32_t(n), uint32_t(p - t.first)});
    }
    forest.threadStart[count] = uint32_t(forest.threads.size());
}

size_t forestCullRowCount(const ForestFrame& forest)
{
    return forest.instances.size() + (forest.threads.size() + 1) / 2;
}

void writeForestCullRows(const ForestFrame& forest, void* rows)
{
    static_assert(sizeof(ForestInstance) == 16 && sizeof(forest.threads[0]) == 8, "a cell a row, two threads a row");
    auto* out = static_cast<uint8_t*>(rows);
    const size_t cellBytes = forest.instances.size() * sizeof(ForestInstance);
    if (cellBytes)
        std::memcpy(out, forest.instances.data(), cellBytes);
    const size_t threadBytes = forest.threads.size() * sizeof(forest.threads[0]);
    if (threadBytes)
        std::memcpy(out + cellBytes, forest.threads.data(), threadBytes);
    if (forest.threads.size() % 2)
        std::memset(out + cellBytes + threadBytes, 0, sizeof(forest.threads[0]));
}

} // namespace qv
