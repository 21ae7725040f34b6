#include "render/d3d12/rays/forest_rt_worker.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace {

// Wholly-one-state indices sit at the top of the index range and are not renumbered.
constexpr uint32_t kFirstSpecialIndex = 0xFFFFFFF0;

void padTo(std::vector<uint8_t>& data, size_t multiple)
{
    data.resize((data.size() + multiple - 1) / multiple * multiple, 0);
}

} // namespace

ForestRtWorker::~ForestRtWorker()
{
    if (thread.joinable())
        thread.join();
}

void ForestRtWorker::start()
{
    thread = std::thread([this] { run(); });
}

void ForestRtWorker::run()
{
    const auto began = std::chrono::steady_clock::now();
    AlphaCoverage coverage;
    if (!alpha.empty()) {
        coverage.alpha = alpha;
        coverage.width = width;
        coverage.height = height;
        coverage.makeTable();
    }
    const uint32_t top = std::min(largestLevel, deepestLevel);
    std::vector<std::vector<MicroTriangle>> tables(top + 1);
    for (uint32_t level = 0; level <= top; ++level)
        if (!microTriangleTable(level, tables[level])) {
            tables.resize(level); // the levels before stay usable
            break;
        }
    std::array<TreeBake, treeModels> bakes;
    {
        std::array<std::thread, treeModels> trees;
        for (uint32_t m = 0; m < treeModels; ++m)
            trees[m] = std::thread([&, m] { bakeTree(coverage, tables, leaves[m], top, bakes[m]); });
        for (std::thread& t : trees)
            t.join();
    }
    merged = TreeBake{};
    for (uint32_t m = 0; m < treeModels; ++m) {
        TreeBake& b = bakes[m];
        padTo(merged.data, 4);
        const uint32_t base = uint32_t(merged.data.size());
        const uint32_t before = uint32_t(merged.descriptions.size());
        merged.data.insert(merged.data.end(), b.data.begin(), b.data.end());
        for (std::array<uint32_t, 2> d : b.descriptions) {
            d[0] += base;
            merged.descriptions.push_back(d);
        }
        indices[m] = std::move(b.indices);
        for (uint32_t& i : indices[m])
            if (i < kFirstSpecialIndex)
                i += before;
        for (size_t s = 0; s < 4; ++s) {
            merged.wholly[s] += b.wholly[s];
            merged.perState[s] += b.perState[s];
        }
        merged.microTriangles += b.microTriangles;
        merged.smallestLevel = std::min(merged.smallestLevel, b.smallestLevel);
        merged.largestLevel = std::max(merged.largestLevel, b.largestLevel);
    }
    padTo(merged.data, 128);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    done.store(true, std::memory_order_release);
}

} // namespace qv
