#pragma once
// The world's four ray-tracing structures as the ground renderer holds them: the worker
// that meshes them is started again whenever the world's inputs change, and on the render
// thread its finished parts are taken one at a time, built one a frame and then compacted
// one a frame, while the workers it replaced are reaped once their threads end.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/d3d12_rt_world_worker.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;

// What the worker was last started for: the ground renderer's upload count, whether the
// ground is uploadable, debug.rt_ground_stride, the stage's loaded ground and drawn city,
// and whether the rays are walked in software.
struct WorldRtStartKey {
    uint64_t uploads = 0;
    bool uploadable = false;
    uint32_t groundStride = 4;
    const void* loadedGround = nullptr;
    const void* city = nullptr; // the stage's city while it is drawn, else none
    bool softwareTree = false;  // the rays are walked in software: the worker makes their tree
    bool operator==(const WorldRtStartKey&) const = default;
};

// A prepared part's inputs, structure and scratch, then its compaction record, handed back
// under the fence.
void releasePartInputs(D3D12Gpu& gpu, RtStagedMesh& part);
void releaseCompaction(D3D12Gpu& gpu, RtCompactQuery& query);

class D3D12WorldRtParts {
public:
    ~D3D12WorldRtParts();

    // Starts a worker over makeInputs()'s copy when the key differs from the last start's
    // (or nothing started yet); the running worker is retired and the last world's
    // structures and status let go. true when one started.
    bool restartIfChanged(const WorldRtStartKey& key, D3D12Gpu& gpu, const std::function<WorldRtInputs()>& makeInputs);
    // Once a new frame number: reaps retired workers, takes the finished worker's results,
    // builds the next prepared part, and once all are built compacts at most one a frame;
    // the worker goes when nothing is left to compact. A frame number seen before does nothing.
    void takeWorldParts(D3D12Gpu& gpu, uint64_t frameNumber);
    // Joins every worker and hands what their parts still hold back under the fence; an
    // owner going away mid-flight calls it first, while the device layer lives.
    void shutdown(D3D12Gpu& gpu);
    // A part's text added to the status, "; " between.
    void noteWorldPart(const std::string& text);

    // In the part order of kWorldRtPartNames; empty while a part is not built.
    const std::array<D3D12Texture, kWorldRtParts>& structures() const { return structures_; }
    const std::string& status() const { return status_; }
    uint32_t partsReady() const { return partsReady_; }
    uint64_t bytes() const { return bytes_; }
    uint64_t bytesBuilt() const { return bytesBuilt_; }
    uint64_t finishFrame() const { return finishFrame_; }
    uint64_t lastBuiltFrame() const { return lastBuiltFrame_; }
    uint64_t endFrame() const { return endFrame_; }
    const std::array<uint32_t, kWorldRtParts>& triangles() const { return triangles_; }
    const std::array<float, 6>& groundBounds() const { return groundBounds_; }
    const WorldBoxGrid& structureGrid() const { return structureGrid_; }
    // The worker's tree of the world's buildings and structures for rays walked in software,
    // once taken; null before, or where it made none (the status says why).
    D3D12Texture* softTree() { return softTree_.resource ? &softTree_ : nullptr; }
    uint32_t softTriangles() const { return softTree_.resource ? softTriangles_ : 0; }
    double meshMs() const { return meshMs_; }
    double prepareMs() const { return prepareMs_; }
    bool working() const { return worker_ != nullptr; }
    size_t retiredWorkers() const { return retired_.size(); }

private:
    void takeResults(D3D12Gpu& gpu, uint64_t frameNumber);
    // Walked in software: the worker's tree in place of its parts.
    void takeSoftTree(D3D12Gpu& gpu);
    bool anyOutstanding() const;

    std::unique_ptr<WorldRtWorker> worker_;
    std::vector<std::unique_ptr<WorldRtWorker>> retired_;
    bool started_ = false;
    WorldRtStartKey key_;
    bool taken_ = false;
    std::array<bool, kWorldRtParts> prepared_{};
    std::array<D3D12Texture, kWorldRtParts> structures_;
    uint32_t partsReady_ = 0;
    uint64_t bytes_ = 0;
    uint64_t bytesBuilt_ = 0;
    std::string status_;
    bool frameKnown_ = false;
    uint64_t lastFrame_ = 0;
    uint64_t finishFrame_ = 0;
    uint64_t lastBuiltFrame_ = 0;
    uint64_t endFrame_ = 0;
    std::array<uint32_t, kWorldRtParts> triangles_{};
    std::array<float, 6> groundBounds_{};
    WorldBoxGrid structureGrid_;
    D3D12Texture softTree_;
    uint32_t softTriangles_ = 0;
    double meshMs_ = 0.0;
    double prepareMs_ = 0.0;
};

} // namespace qv
