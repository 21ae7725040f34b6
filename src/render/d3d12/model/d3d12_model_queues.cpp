// The model pass's two queues of work spread over frames: the models' device copies made
// ahead of the frames that draw them, and the paints' pictures.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"

#include "base/format_text.h"

namespace qv {

void D3D12ModelPass::queueModel(std::shared_ptr<const ModelAssetView> asset)
{
    if (asset && !modelQueue_.holds(asset.get()) && !copies_.find(asset->serial))
        modelQueue_.push(std::move(asset));
}

void D3D12ModelPass::queuePaint(const std::shared_ptr<const ModelPaintView>& paint)
{
    if (paint && paint->painted && !paints_.holds(paint.get()) && !paintQueue_.holds(paint.get()))
        paintQueue_.push(paint);
}

void D3D12ModelPass::drainModels(D3D12Gpu& gpu, double budgetMs)
{
    modelQueue_.drain(
        budgetMs,
        [&](const std::shared_ptr<const ModelAssetView>& asset) {
            // Counted by the queue, not among the frame's uploads; one a frame drew and made
            // since it was queued is not made again, and neither it nor a refused copy counts.
            if (!asset || copies_.find(asset->serial))
                return false;
            ModelUploadStats ahead;
            return copies_.uploadModel(gpu, *asset, true, state_.passFrames, ahead, notes_, state_.textures) != nullptr;
        },
        queueClock_);
}

void D3D12ModelPass::drainPaints(D3D12Gpu& gpu, double budgetMs)
{
    paintQueue_.drain(
        budgetMs,
        [&](const std::shared_ptr<const ModelPaintView>& paint) {
            static_cast<void>(paints_.paintTextures(gpu, paint, state_.passFrames));
            return true;
        },
        queueClock_);
}

std::string D3D12ModelPass::queuesLine() const
{
    return strprintf("  made at the frames' ends: %llu model(s) in %.1f ms, %zu waiting; %llu paint(s) in %.1f ms, "
                     "%zu waiting\n",
                     static_cast<unsigned long long>(modelQueue_.handled()), modelQueue_.timeMs(), modelQueue_.size(),
                     static_cast<unsigned long long>(paintQueue_.handled()), paintQueue_.timeMs(), paintQueue_.size());
}

} // namespace qv
