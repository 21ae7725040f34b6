#pragma once
// The forest's ray-tracing structures, held by the ground renderer: the nine tree models'
// bottom levels packed in one pool (built once, and again once the leaves' micromaps are
// baked), and the forest's own top level, rebuilt each frame record from the instances
// the instance program writes on the GPU from the arena of near trees. The micromap bake
// runs on a ForestRtWorker; this object starts it when the world wants micromaps and takes
// its results onto the device on the render thread.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/forest_rt_worker.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12DrawState;
struct D3D12Program;

// The trees' shared mesh on the device: 64-byte vertices, the nine models' vertices one
// after another from a first vertex; 16-bit indices, the trunk's run then the leaves'.
struct ForestRtMesh {
    D3D12Texture* vertices = nullptr;
    D3D12Texture* indices = nullptr;
    uint32_t modelVertices = 0;
    uint32_t firstVertex = 0;
    uint32_t trunkIndices = 0;
    uint32_t leafIndices = 0;
};

// What one frame record gives the forest's top level.
struct ForestRtFrame {
    bool forestDrawn = false; // its mesh and arena are present
    ForestRtMesh mesh;
    const D3D12Program* program = nullptr; // csForestRtInstances
    std::string programFailure;
    D3D12Texture* arenaTrees = nullptr;  // four float4 a tree
    D3D12Texture* arenaCounts = nullptr; // the arena's count at 0
    uint32_t arenaCount = 0;             // read back two frames ago
    uint32_t blockMinimum = 0;           // the largest b1 block a program declares
    std::array<double, 3> origin{};
    std::array<float, 3> sun{};
    std::vector<std::array<float, 4>> spheres; // of the last models' top level
    float reach = 0;
};

// The bake's counts, copied when its results are taken.
struct ForestMicromapStats {
    uint32_t descriptions = 0;
    uint64_t dataBytes = 0;
    uint32_t wholly[4] = {};
    uint32_t smallestLevel = 0;
    uint32_t largestLevel = 0;
    uint64_t microTriangles = 0;
    uint64_t perState[4] = {};
};

class D3D12ForestRt {
public:
    static constexpr uint32_t treeModels = ForestRtWorker::treeModels;
    static constexpr uint64_t instanceBytes = 64;

    D3D12ForestRt();
    ~D3D12ForestRt();
    D3D12ForestRt(const D3D12ForestRt&) = delete;
    D3D12ForestRt& operator=(const D3D12ForestRt&) = delete;

    // The nine tree models' bottom levels into a new pool, with the micromaps when asked;
    // a failure keeps the old pool and puts its sentence in the forest's reason.
    [[nodiscard]] bool buildTreeLevels(D3D12Gpu& gpu, const ForestRtMesh& mesh, bool withMicromaps);
    // The world's wish for micromaps: wanted only when the model programs were made in their
    // micromap form (a device of tier 1.2 and shader model 6.9) and debug.rt_micromaps is
    // on; the bake never starts on a device without both. Until the bake starts its level follows the wish; not wanted
    // and not in use, the micromap reason becomes the programs' reason.
    void wishMicromaps(bool wanted, uint32_t level, const std::string& programsReason);
    // The bake's worker with its inputs filled, started at the first frame that wants it.
    void prepareBake(std::unique_ptr<ForestRtWorker> worker) { prepared_ = std::move(worker); }
    // Takes a finished bake onto the device: the micromap array and index buffer, then the
    // trees' levels again with them. Its outcome is in the micromap state and reason.
    void finishTreeMicromaps(D3D12Gpu& gpu, const ForestRtMesh& mesh);
    // The frame record's step: the trees' levels the first time, the bake started or taken,
    // the instances written by the program and the top level built over them. true when the
    // top level of the current slot is ready this frame.
    [[nodiscard]] bool buildForestTopLevel(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestRtFrame& frame);

    const D3D12Texture& pool() const { return pool_; }
    const std::array<uint64_t, treeModels>& offsets() const { return offsets_; }
    uint64_t poolBytes() const { return poolBytes_; }
    bool levelsAttempted() const { return levelsAttempted_; }
    bool levelsReady() const { return levelsReady_; }
    double levelsMs() const { return levelsMs_; }
    const D3D12Texture& instances() const { return instances_; }
    D3D12Texture& instances() { return instances_; }
    const RtLevelRing& ring() const { return ring_; }
    const D3D12Texture& topLevel() const { return ring_.level(); }
    uint32_t instanceSlots() const { return instanceSlots_; }
    uint64_t topLevelBuilds() const { return topLevelBuilds_; }
    const std::string& reason() const { return reason_; }
    uint32_t sphereCount() const { return sphereCount_; }

    bool micromapsWanted() const { return micromapsWanted_; }
    uint32_t micromapLevel() const { return micromapLevel_; }
    bool bakeStarted() const { return bakeStarted_; }
    bool baking() const { return running_ != nullptr; }
    bool micromapsInUse() const { return micromapsInUse_; }
    const std::string& micromapReason() const { return micromapReason_; }
    const ForestMicromapStats& micromapStats() const { return stats_; }
    const D3D12Texture& micromaps() const { return micromaps_; }
    const D3D12Texture& micromapIndices() const { return micromapIndices_; }

private:
    bool startBake(const D3D12Gpu& gpu);
    bool writeInstances(D3D12Gpu& gpu, D3D12DrawState& drawState, const ForestRtFrame& frame, uint32_t slots);

    D3D12Texture pool_;
    std::array<uint64_t, treeModels> offsets_{};
    uint64_t poolBytes_ = 0;
    bool levelsAttempted_ = false;
    bool levelsReady_ = false;
    double levelsMs_ = 0;
    D3D12Texture instances_; // 64 bytes an instance slot
    RtLevelRing ring_;
    uint32_t instanceSlots_ = 0;
    uint64_t topLevelBuilds_ = 0;
    std::string reason_;
    uint32_t sphereCount_ = 0;

    bool micromapsWanted_ = false;
    uint32_t micromapLevel_ = 6;
    bool bakeStarted_ = false;
    std::unique_ptr<ForestRtWorker> prepared_;
    std::unique_ptr<ForestRtWorker> running_;
    bool micromapsInUse_ = false;
    std::string micromapReason_;
    ForestMicromapStats stats_;
    D3D12Texture micromaps_;
    D3D12Texture micromapIndices_; // 32-bit, the nine models' lists one after another
};

} // namespace qv
