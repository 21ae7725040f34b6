// The placed models' paints on the device: a painted paint's pictures made into textures
// at a frame's end ahead of the frame that draws it, or the first time a model wearing it is
// drawn, found again by the paint's identity, and let go with the texture cache's trim once
// left unused long enough.
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame_views.h"

#include "base/time_units.h"

#include <chrono>

namespace qv {

const D3D11ModelPass::PaintViews* D3D11ModelPass::paintTextures(D3D11PaintTextureCache& cache,
                                                                const std::shared_ptr<const ModelPaintView>& paint,
                                                                uint64_t frame)
{
    if (!paint || !paint->painted || !device)
        return nullptr;
    auto found = cache.entries.find(paint.get());
    if (found == cache.entries.end()) {
        const auto start = std::chrono::steady_clock::now();
        D3D11PaintTextureCache::Entry entry;
        entry.paint = paint;
        entry.views.resize(paint->pictures.size());
        for (size_t i = 0; i < paint->pictures.size(); ++i) {
            const ModelTextureImage& picture = paint->pictures[i];
            if (!picture.ready())
                continue;
            plat::gfx::Format format{};
            uint64_t bytes = 0;
            entry.views[i] = makePreparedTexture(picture, format, bytes);
            if (!entry.views[i])
                noteOnce("the device would not give a model's paint its picture");
            entry.use.firstBytes += bytes;
        }
        cache.paintsMade++;
        cache.uploadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        found = cache.entries.emplace(paint.get(), std::move(entry)).first;
    }
    found->second.use.lastUse = frame;
    return &found->second.views;
}

void D3D11ModelPass::queuePaint(const std::shared_ptr<const ModelPaintView>& paint)
{
    if (paint && paint->painted && !paintCache.entries.contains(paint.get()) && !paintQueue.holds(paint.get()))
        paintQueue.push(paint);
}

void D3D11ModelPass::makeQueuedPaints(double budgetMs)
{
    paintQueue.drain(
        budgetMs,
        [&](const std::shared_ptr<const ModelPaintView>& paint) {
            // One a frame drew first is on the device already: taken, not counted.
            if (!device || paintCache.entries.contains(paint.get()))
                return false;
            static_cast<void>(paintTextures(paintCache, paint, frameCounter));
            return true;
        },
        // The frame's clock, which the package lists are worked off by too.
        [] { return monotonicMs(); });
}

} // namespace qv
