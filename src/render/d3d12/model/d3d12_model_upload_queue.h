#pragma once
// Assets the world passes upload ahead of the first frame that draws them, a few a frame
// within a time budget, so a model that comes into view finds its copy made.

#include "render/d3d12/model/d3d12_model_upload.h"

#include <deque>
#include <memory>

namespace qv {

class D3D12ModelPass;
struct ModelAssetView;

class D3D12ModelUploadQueue {
public:
    void push(std::shared_ptr<const ModelAssetView> asset) { queue_.push_back(std::move(asset)); }
    // Uploads from the front, ahead of need, while the milliseconds spent are below the
    // budget and the queue holds any; their count and time go into this queue's totals.
    void drain(D3D12Gpu& gpu, D3D12ModelPass& pass, double budgetMs);

    size_t waiting() const { return queue_.size(); }
    const ModelUploadStats& totals() const { return totals_; }

private:
    std::deque<std::shared_ptr<const ModelAssetView>> queue_;
    ModelUploadStats totals_;
};

} // namespace qv
