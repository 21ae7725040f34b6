#pragma once
// Bakes the leaves' opacity micromaps of the nine tree models away from the render thread:
// one thread for the whole bake, which runs one thread a tree model and merges their
// results in model order. It touches no device: the render thread reads the results once
// done is set and the thread joined.

#include "render/d3d12/rays/forest_micromaps.h"

#include <atomic>
#include <thread>

namespace qv {

struct ForestRtWorker {
    static constexpr uint32_t treeModels = 9;
    static constexpr uint32_t deepestLevel = 9;

    ForestRtWorker() = default;
    ForestRtWorker(const ForestRtWorker&) = delete;
    ForestRtWorker& operator=(const ForestRtWorker&) = delete;
    ~ForestRtWorker();

    // Inputs: the leaf texture's alpha (a byte a texel) and each model's leaf triangles'
    // texture coordinates (six floats a triangle).
    std::vector<uint8_t> alpha;
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<std::vector<float>, treeModels> leaves;
    uint32_t largestLevel = 6;

    // Results: the micromaps of all models, their descriptions, and per model the index of
    // every leaf triangle (or a wholly-one-state index).
    TreeBake merged;
    std::array<std::vector<uint32_t>, treeModels> indices;
    double ms = 0;
    std::atomic<bool> done{false};
    std::thread thread;

    void start();
    void run();
};

} // namespace qv
