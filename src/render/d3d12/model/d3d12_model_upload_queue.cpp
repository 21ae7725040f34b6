#include "render/d3d12/model/d3d12_model_upload_queue.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include <chrono>

namespace qv {

void D3D12ModelUploadQueue::drain(D3D12Gpu& gpu, D3D12ModelPass& pass, double budgetMs)
{
    const auto start = std::chrono::steady_clock::now();
    double spent = 0.0;
    while (!queue_.empty() && spent < budgetMs) {
        const std::shared_ptr<const ModelAssetView> asset = std::move(queue_.front());
        queue_.pop_front();
        if (asset)
            pass.copies().uploadModel(gpu, *asset, true, pass.state().passFrames, totals_, pass.notes(),
                                      pass.state().textures);
        spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

} // namespace qv
