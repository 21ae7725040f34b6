#include "world/terrain/ground_layers.h"

#include "world/terrain/forest_map.h"
#include "world/terrain/ground_layer_steps.h"
#include "world/terrain/ground_samples.h"
#include "world/terrain/kind_triangles.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace qv {

namespace {

constexpr unsigned kMostTasks = 16;

// The eight neighbours of a grid point as four opposite pairs, in the order the crack
// filling weighs them.
constexpr int kPairs[4][2][2] = {{{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}, {{-1, -1}, {1, 1}}, {{1, -1}, {-1, 1}}};

class GroundLayers {
public:
    GroundLayers(const TerrainSet& set, uint32_t n, uint32_t m, TerrainGround& out, const std::atomic<bool>* cancel,
                 unsigned tasks)
        : set_(set), n_(n), m_(m), g_(out), cancel_(cancel), tasks_(tasks)
    {}

    void run()
    {
        const auto start = std::chrono::steady_clock::now();
        g_ = TerrainGround{};
        g_.heightsPerCell = n_;
        g_.heightsAcross = n_ * set_.grid_width + 1;
        g_.heightsDown = n_ * set_.grid_height + 1;
        g_.texelsPerCell = m_;
        g_.texelsAcross = m_ * set_.grid_width;
        g_.texelsDown = m_ * set_.grid_height;
        sign_ = set_.ydown ? -1.0f : 1.0f;
        triangles_.resize(set_.kinds.size());
        for (size_t k = 0; k < set_.kinds.size(); ++k)
            triangles_[k].build(set_, set_.kinds[k]);

        heightRange();
        const size_t nodes = size_t(g_.heightsAcross) * g_.heightsDown;
        const size_t texels = size_t(g_.texelsAcross) * g_.texelsDown;
        g_.heights.assign(nodes, 0);
        g_.colour.assign(texels, 0);
        g_.cover.assign(texels, 0);
        nodeHoles_.assign(nodes, 0);
        texelHoles_.assign(texels, 0);
        if (set_.structure_ground) {
            structureNodes_.assign(nodes, 0);
            structureBases_.assign(nodes, 1e30f);
        }

        const bool nodesDone = inRows(g_.heightsDown, [this](uint32_t row) { nodeRow(row); });
        g_.uncoveredNodes = uncoveredNodes_.load();
        if (!nodesDone)
            return;
        fillNodeCracks();
        settleStructureNodes();
        const bool texelsDone = inRows(g_.texelsDown, [this](uint32_t row) { texelRow(row); });
        g_.uncoveredTexels = uncoveredTexels_.load();
        if (!texelsDone)
            return;
        fillTexelCracks();

        buildKindTables(set_, triangles_, g_);
        g_.cellKinds.resize(set_.map.size());
        for (size_t i = 0; i < set_.map.size(); ++i)
            g_.cellKinds[i] = set_.map[i] & 0x1FF;
        buildBuildingMeshes(set_, g_);
        set_.listBuildingCells(g_);
        buildForestMap(set_, g_, n_, m_);
        placeTrees(set_, triangles_, g_);
        bakeCanopyTiles(set_, g_);
        g_.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_.built = true;
    }

private:
    bool cancelled() const { return cancel_ && cancel_->load(); }

    void heightRange()
    {
        g_.altitudeMin = 1e30f;
        g_.altitudeMax = -1e30f;
        const size_t cells = size_t(set_.grid_width) * set_.grid_height;
        g_.cellLow.assign(cells, 0);
        g_.cellHigh.assign(cells, 0);
        const size_t kinds = set_.kinds.size();
        std::vector<uint32_t> histogram(kinds + 1, 0);
        for (size_t c = 0; c < cells && c < set_.map.size(); ++c) {
            const uint32_t k = set_.map[c] & 0x1FF;
            ++histogram[std::min<size_t>(k, kinds)];
            if (!set_.validKind(k))
                continue;
            const TerrainKind& kind = set_.kinds[k - 1];
            g_.cellLow[c] = kind.minY;
            g_.cellHigh[c] = kind.maxY;
            g_.altitudeMin = std::min(g_.altitudeMin, kind.minY);
            g_.altitudeMax = std::max(g_.altitudeMax, kind.maxY);
        }
        if (g_.altitudeMin > g_.altitudeMax) {
            g_.altitudeMin = 0;
            g_.altitudeMax = 1;
        }
        const size_t most = size_t(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
        g_.seaLevel = most == 0 ? g_.altitudeMin : set_.kinds[most - 1].minY;
        g_.heightBase = g_.altitudeMin - 64;
        g_.heightStep = (g_.altitudeMax - g_.altitudeMin + 128) / 65535;
    }

    uint16_t code(float height) const
    {
        return uint16_t(std::clamp((height - g_.heightBase) / g_.heightStep, 0.0f, 65535.0f));
    }

    float heightOf(size_t node) const { return float(g_.heights[node]) * g_.heightStep + g_.heightBase; }

    // Runs `row` over rows 0..rows-1 on the tasks, task t taking rows t, t + T, ...; false
    // when the build was cancelled.
    template <class Row>
    bool inRows(uint32_t rows, Row row)
    {
        unsigned count = tasks_;
        if (count == 0)
            count = std::max(1u, std::min(kMostTasks, std::thread::hardware_concurrency()));
        std::vector<std::future<void>> running;
        for (unsigned t = 0; t < count; ++t)
            running.push_back(std::async(std::launch::async, [this, t, count, rows, &row] {
                for (uint32_t r = t; r < rows; r += count) {
                    if (cancelled())
                        return;
                    row(r);
                }
            }));
        for (std::future<void>& task : running)
            task.get();
        return !cancelled();
    }

    void nodeRow(uint32_t row)
    {
        for (uint32_t column = 0; column < g_.heightsAcross; ++column) {
            const size_t node = size_t(row) * g_.heightsAcross + column;
            float y = 0, base = 0;
            bool structure = false;
            const bool found = sampleNodeHeight(set_, triangles_, n_, column, row, y, &structure, &base);
            const float height = found ? y * sign_ : g_.seaLevel;
            if (structure && set_.structure_ground) {
                structureNodes_[node] = 1;
                if (std::fabs(base) < 1e29f)
                    structureBases_[node] = base * sign_;
            } else if (!found) {
                uncoveredNodes_.fetch_add(1, std::memory_order_relaxed);
                nodeHoles_[node] = 1;
            }
            g_.heights[node] = code(height);
        }
    }

    void texelRow(uint32_t row)
    {
        for (uint32_t column = 0; column < g_.texelsAcross; ++column) {
            const size_t texel = size_t(row) * g_.texelsAcross + column;
            if (!set_.sampleTexel(triangles_, m_, column, row, g_.colour[texel], g_.cover[texel])) {
                uncoveredTexels_.fetch_add(1, std::memory_order_relaxed);
                texelHoles_[texel] = 1;
            }
        }
    }

    // Two passes over the interior holes of a grid; `fill` takes the hole's index and the
    // counted pairs' neighbour indexes, each pass seeing the holes as they were at its start.
    template <class Blocked, class Fill>
    uint32_t fillCracks(std::vector<uint8_t>& holes, uint32_t across, uint32_t down, Blocked blocked, Fill fill)
    {
        uint32_t filled = 0;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint8_t> next = holes;
            for (uint32_t row = 1; row + 1 < down; ++row)
                for (uint32_t column = 1; column + 1 < across; ++column) {
                    const size_t at = size_t(row) * across + column;
                    if (!holes[at])
                        continue;
                    std::vector<std::array<size_t, 2>> pairs;
                    for (const auto& pair : kPairs) {
                        const size_t a = size_t(row + pair[0][1]) * across + (column + pair[0][0]);
                        const size_t b = size_t(row + pair[1][1]) * across + (column + pair[1][0]);
                        if (!holes[a] && !holes[b] && !blocked(a) && !blocked(b))
                            pairs.push_back({a, b});
                    }
                    if (pairs.empty())
                        continue;
                    fill(at, pairs);
                    next[at] = 0;
                    ++filled;
                }
            holes = std::move(next);
        }
        return filled;
    }

    void fillNodeCracks()
    {
        const auto blocked = [this](size_t i) { return !structureNodes_.empty() && structureNodes_[i] != 0; };
        g_.crackNodes = fillCracks(nodeHoles_, g_.heightsAcross, g_.heightsDown, blocked,
                                   [this](size_t at, const std::vector<std::array<size_t, 2>>& pairs) {
                                       uint32_t sum = 0;
                                       const uint32_t count = uint32_t(pairs.size() * 2);
                                       for (const auto& pair : pairs)
                                           sum += uint32_t(g_.heights[pair[0]]) + g_.heights[pair[1]];
                                       g_.heights[at] = uint16_t((sum + count / 2) / count);
                                   });
    }

    void fillTexelCracks()
    {
        g_.crackTexels = fillCracks(
            texelHoles_, g_.texelsAcross, g_.texelsDown, [](size_t) { return false; },
            [this](size_t at, const std::vector<std::array<size_t, 2>>& pairs) {
                g_.colour[at] = g_.colour[pairs.front()[0]];
                g_.cover[at] = g_.cover[pairs.front()[0]];
            });
    }

    // Structure nodes take the ground spread in from around them, kept a clearance under
    // the structure and within the heights of the cells they touch.
    void settleStructureNodes()
    {
        if (std::find(structureNodes_.begin(), structureNodes_.end(), 1) == structureNodes_.end())
            return;
        const uint32_t across = g_.heightsAcross, down = g_.heightsDown;
        std::vector<float> height(structureNodes_.size());
        std::vector<uint8_t> set(structureNodes_.size());
        for (size_t i = 0; i < height.size(); ++i) {
            height[i] = heightOf(i);
            set[i] = !structureNodes_[i];
        }
        for (int sweep = 0; sweep < 4096; ++sweep) {
            std::vector<std::pair<size_t, float>> taken;
            for (uint32_t row = 0; row < down; ++row)
                for (uint32_t column = 0; column < across; ++column) {
                    const size_t at = size_t(row) * across + column;
                    if (set[at])
                        continue;
                    float sum = 0;
                    int count = 0;
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const int64_t r = int64_t(row) + dr, c = int64_t(column) + dc;
                            if ((dr == 0 && dc == 0) || r < 0 || c < 0 || r >= down || c >= across)
                                continue;
                            const size_t near = size_t(r) * across + size_t(c);
                            if (set[near]) {
                                sum += height[near];
                                ++count;
                            }
                        }
                    if (count > 0)
                        taken.emplace_back(at, sum / float(count));
                }
            if (taken.empty())
                break;
            for (const auto& [at, value] : taken) {
                height[at] = value;
                set[at] = 1;
            }
        }
        const float metres = set_.units > 0 ? set_.units : 0.2028f;
        const float clearance = std::round(1.6f / metres);
        uint32_t count = 0;
        for (uint32_t row = 0; row < down; ++row)
            for (uint32_t column = 0; column < across; ++column) {
                const size_t at = size_t(row) * across + column;
                if (!structureNodes_[at])
                    continue;
                ++count;
                float h = std::min(structureBases_[at] - clearance, height[at]);
                float low = -1e30f, high = 1e30f;
                const auto touch = [&](int64_t a, int64_t b) {
                    if (a < 0 || b < 0 || a >= set_.grid_width || b >= set_.grid_height)
                        return;
                    const size_t cell = size_t(b) * set_.grid_width + size_t(a);
                    low = std::max(low, g_.cellLow[cell]);
                    high = std::min(high, g_.cellHigh[cell]);
                };
                const int64_t a = column / n_, b = row / n_;
                const bool onColumn = column % n_ == 0, onRow = row % n_ == 0;
                if (onColumn && onRow)
                    touch(a - 1, b - 1);
                if (onRow)
                    touch(a, b - 1);
                if (onColumn)
                    touch(a - 1, b);
                touch(a, b);
                if (low <= high)
                    h = std::clamp(h, low, high);
                g_.heights[at] = code(h);
            }
        g_.structureNodes = count;
    }

    const TerrainSet& set_;
    const uint32_t n_, m_;
    TerrainGround& g_;
    const std::atomic<bool>* cancel_;
    const unsigned tasks_;
    float sign_ = -1;
    std::vector<TileKindTriangles> triangles_;
    std::vector<uint8_t> nodeHoles_, texelHoles_, structureNodes_;
    std::vector<float> structureBases_;
    std::atomic<uint32_t> uncoveredNodes_{0}, uncoveredTexels_{0};
};

} // namespace

void terrainBuild(const TerrainSet& set, uint32_t n, uint32_t m, TerrainGround& out, const std::atomic<bool>* cancel,
                  unsigned tasks)
{
    out = TerrainGround{};
    if (n == 0 || m == 0 || set.grid_width == 0 || set.grid_height == 0 ||
        set.map.size() != size_t(set.grid_width) * set.grid_height)
        return;
    GroundLayers(set, n, m, out, cancel, tasks).run();
}

} // namespace qv
