// The forest's tree for the software walk: built on its own thread from the arena's trees
// read back, its rows viewed in place once the build is done.
#include "render/d3d12/rays/d3d12_soft_forest.h"

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/rays/world_mesh_staging.h"

namespace qv {

D3D12SoftForest::~D3D12SoftForest()
{
    shutdown();
}

void D3D12SoftForest::Build::run()
{
    std::vector<std::array<float, 4>> packed;
    if (!stop.load(std::memory_order_acquire) && models)
        added = packForestTrees(*models, trees, anisotropy, packed);
    triangles = added > 0 ? models->triangles : 0;
    trees = {};
    if (stop.load(std::memory_order_acquire)) {
        reason = "the forest's tree was left unbuilt at a stop";
    } else if (triangles == 0) {
        reason = "no tree of the three species stands in the arena";
    } else {
        if (stageWorldRows(device.Get(), packed, rows, reason, uploadHeap))
            rowCount = uint32_t(packed.size());
    }
    done.store(true, std::memory_order_release);
}

void D3D12SoftForest::step(D3D12Gpu& gpu, const std::vector<ForestTreeRecord>& trees, uint64_t generation,
                           std::shared_ptr<const SoftTreeModels> models, float anisotropy)
{
    if (build_ && build_->done.load(std::memory_order_acquire))
        take(gpu);
    if (build_ || generation == generation_)
        return;
    generation_ = generation;
    build_ = std::make_unique<Build>();
    build_->device = gpu.device();
    build_->uploadHeap = gpu.uploadHeapType();
    build_->trees = trees;
    build_->models = std::move(models);
    build_->anisotropy = anisotropy;
    build_->thread = std::thread([b = build_.get()] { b->run(); });
}

void D3D12SoftForest::shutdown()
{
    if (build_ && build_->thread.joinable()) {
        build_->stop.store(true, std::memory_order_release);
        build_->thread.join();
    }
    build_.reset();
    tree_.reset();
    trees_ = triangles_ = 0;
}

void D3D12SoftForest::take(D3D12Gpu& gpu)
{
    build_->thread.join();
    ++builds_;
    tree_.reset();
    tree_ = D3D12Texture{};
    trees_ = triangles_ = 0;
    reason_ = build_->reason;
    D3D12Held<ID3D12Resource> rows = std::move(build_->rows);
    if (rows && !viewStagedRows(gpu, std::move(rows), build_->rowCount, tree_)) {
        reason_ = "the device would not give the forest's tree a view";
    } else if (tree_.resource) {
        trees_ = build_->added;
        triangles_ = build_->triangles;
    }
    build_.reset();
}

} // namespace qv
