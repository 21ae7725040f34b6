#pragma once
// The forest by ray's trees for a device whose rays the programs walk themselves: each time
// the arena's trees come back to the host, a thread of its own places every live tree as an
// instance of its model's mesh, packs the instances' tree over the nine models' trees and
// stages the rows in the upload heap; the render thread then views the rows in place for the walk (t77) and
// lets the last ones go under the fence. One build runs at a time; trees that come back
// while it runs wait for the next.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/soft_forest_tree.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv {

class D3D12Gpu;

class D3D12SoftForest {
public:
    D3D12SoftForest() = default;
    ~D3D12SoftForest();
    D3D12SoftForest(const D3D12SoftForest&) = delete;
    D3D12SoftForest& operator=(const D3D12SoftForest&) = delete;

    // Once a frame: a finished build taken onto the device, then a build started for the
    // trees of `generation` when it is newer than the last one started and none runs; the
    // leaves are cut out as a sampler of `anisotropy` reads their atlas (1: trilinearly).
    void step(D3D12Gpu& gpu, const std::vector<ForestTreeRecord>& trees, uint64_t generation,
              std::shared_ptr<const SoftTreeModels> models, float anisotropy);
    // The rows of the last build taken, or none.
    D3D12Texture* tree() { return tree_.resource ? &tree_ : nullptr; }
    bool hasTree() const { return tree_.resource != nullptr; }
    uint32_t trees() const { return trees_; }
    // The nine models' triangles the trees are instances of.
    uint32_t triangles() const { return triangles_; }
    uint64_t builds() const { return builds_; }
    bool building() const { return build_ != nullptr; }
    // Why the last build gave no tree; empty when it gave one.
    const std::string& reason() const { return reason_; }
    // Stops a build under way at its next step, waits for it and lets it go with the tree,
    // while the device layer lives.
    void shutdown();

private:
    struct Build {
        D3D12Held<ID3D12Device10> device;
        D3D12_HEAP_TYPE uploadHeap = D3D12_HEAP_TYPE_UPLOAD;
        std::vector<ForestTreeRecord> trees;
        std::shared_ptr<const SoftTreeModels> models;
        float anisotropy = 1.0f;
        D3D12Held<ID3D12Resource> rows;
        uint32_t rowCount = 0;
        uint32_t added = 0;
        uint32_t triangles = 0;
        std::string reason;
        std::atomic<bool> stop{false}; // seen between the build's steps
        std::atomic<bool> done{false};
        std::thread thread;

        void run();
    };

    void take(D3D12Gpu& gpu);

    std::unique_ptr<Build> build_;
    uint64_t generation_ = 0;
    D3D12Texture tree_;
    uint32_t trees_ = 0;
    uint32_t triangles_ = 0;
    uint64_t builds_ = 0;
    std::string reason_;
};

} // namespace qv
