#include "render/d3d12/rays/d3d12_rt_world_parts.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/world_mesh_staging.h"

namespace qv {

void releaseCompaction(D3D12Gpu& gpu, RtCompactQuery& query)
{
    if (query.readback.resource)
        gpu.releaseLater(std::move(query.readback.resource));
    query.readback = {};
    query.info.reset();
    query.fence = 0;
}

void releasePartInputs(D3D12Gpu& gpu, RtStagedMesh& part)
{
    gpu.dropStagedMesh(part);
    releaseCompaction(gpu, part.query);
}

D3D12WorldRtParts::~D3D12WorldRtParts() = default;

bool D3D12WorldRtParts::restartIfChanged(const WorldRtStartKey& key, D3D12Gpu& gpu,
                                         const std::function<WorldRtInputs()>& makeInputs)
{
    if (started_ && key == key_)
        return false;
    started_ = true;
    key_ = key;
    // The running worker's world is no longer the one drawn: its remaining steps are left.
    if (worker_) {
        worker_->askStop();
        retired_.push_back(std::move(worker_));
    }
    for (D3D12Texture& structure : structures_) {
        gpu.forgetStructureBytes(structure.byteSize);
        structure.reset();
        structure = D3D12Texture{};
    }
    softTree_.reset();
    softTree_ = D3D12Texture{};
    softTriangles_ = 0;
    taken_ = false;
    prepared_ = {};
    partsReady_ = 0;
    bytes_ = bytesBuilt_ = 0;
    finishFrame_ = 0;
    status_.clear();
    worker_ = std::make_unique<WorldRtWorker>(gpu.device(), makeInputs ? makeInputs() : WorldRtInputs{});
    worker_->uploadHeap = gpu.uploadHeapType();
    worker_->softwareTree = key.softwareTree;
    worker_->start();
    return true;
}

void D3D12WorldRtParts::shutdown(D3D12Gpu& gpu)
{
    if (worker_)
        retired_.push_back(std::move(worker_));
    // Every worker is asked first, so their steps end together and the joins wait for one step.
    for (std::unique_ptr<WorldRtWorker>& worker : retired_)
        worker->askStop();
    for (std::unique_ptr<WorldRtWorker>& worker : retired_) {
        worker->join();
        for (RtStagedMesh& part : worker->parts)
            releasePartInputs(gpu, part);
    }
    retired_.clear();
    softTree_.reset();
}

void D3D12WorldRtParts::noteWorldPart(const std::string& text)
{
    if (!status_.empty())
        status_ += "; ";
    status_ += text;
}

void D3D12WorldRtParts::takeResults(D3D12Gpu& gpu, uint64_t frameNumber)
{
    taken_ = true;
    worker_->join();
    triangles_ = worker_->triangles;
    groundBounds_ = worker_->groundBounds;
    meshMs_ = worker_->meshMs;
    prepareMs_ = worker_->prepareMs;
    structureGrid_ = std::move(worker_->structures);
    finishFrame_ = frameNumber;
    if (worker_->softwareTree) {
        takeSoftTree(gpu);
        return;
    }
    for (size_t p = 0; p < kWorldRtParts; ++p) {
        const RtStagedMesh& part = worker_->parts[p];
        prepared_[p] = part.upload && part.result && part.scratch;
        if (prepared_[p])
            ++partsReady_;
        else if (triangles_[p] > 0)
            noteWorldPart(std::string(kWorldRtPartNames[p]) + ": " + part.reason);
    }
}

void D3D12WorldRtParts::takeSoftTree(D3D12Gpu& gpu)
{
    // The tree's rows stay where the worker put them: the view reads them in place, and the
    // record hands the buffer back under the fence when the world is made again.
    D3D12Held<ID3D12Resource> rows = std::move(worker_->softTree);
    if (!rows) {
        noteWorldPart("the world's tree: " + worker_->softReason);
    } else if (!viewStagedRows(gpu, std::move(rows), worker_->softTreeRows, softTree_)) {
        noteWorldPart("the world's tree: the device would not give it a view");
    } else {
        softTriangles_ = worker_->softTriangles;
    }
}

bool D3D12WorldRtParts::anyOutstanding() const
{
    for (size_t p = 0; p < kWorldRtParts; ++p)
        if (prepared_[p] && worker_->parts[p].query.fence != 0)
            return true;
    return false;
}

void D3D12WorldRtParts::takeWorldParts(D3D12Gpu& gpu, uint64_t frameNumber)
{
    if (frameKnown_ && frameNumber == lastFrame_)
        return;
    frameKnown_ = true;
    lastFrame_ = frameNumber;

    for (auto it = retired_.begin(); it != retired_.end();) {
        if (!(*it)->done()) {
            ++it;
            continue;
        }
        (*it)->join();
        for (RtStagedMesh& part : (*it)->parts)
            releasePartInputs(gpu, part);
        it = retired_.erase(it);
    }
    if (!worker_ || !worker_->done())
        return;
    if (!taken_)
        takeResults(gpu, frameNumber);

    // One part built a frame, in part order.
    for (size_t p = 0; p < kWorldRtParts; ++p) {
        if (!prepared_[p] || structures_[p].resource)
            continue;
        RtStagedMesh& part = worker_->parts[p];
        std::string error;
        const std::string name = kWorldRtPartNames[p];
        if (gpu.buildStagedMesh(part, structures_[p], &error)) {
            bytes_ += structures_[p].byteSize;
            bytesBuilt_ += structures_[p].byteSize;
            lastBuiltFrame_ = frameNumber;
            if (!part.reason.empty())
                noteWorldPart(name + ": " + part.reason);
        } else {
            noteWorldPart(name + ": " + error);
            releasePartInputs(gpu, part);
            prepared_[p] = false;
        }
        return;
    }

    // Then the compactions, at most one copy a frame.
    bool pending = false;
    for (size_t p = 0; p < kWorldRtParts; ++p) {
        RtCompactQuery& query = worker_->parts[p].query;
        if (!prepared_[p] || query.fence == 0)
            continue;
        const uint64_t before = structures_[p].byteSize;
        bool compacted = false;
        std::string error;
        if (!gpu.compactStructure(query, structures_[p], compacted, &error)) {
            pending = true;
            continue;
        }
        if (!error.empty())
            noteWorldPart(std::string(kWorldRtPartNames[p]) + " not compacted: " + error);
        bytes_ = bytes_ + structures_[p].byteSize - before;
        if (compacted && anyOutstanding())
            return;
    }
    if (pending)
        return;
    endFrame_ = frameNumber;
    worker_.reset();
}

} // namespace qv
