#include "render/d3d12/model/d3d12_model_paint.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_upload.h"

#include <chrono>

namespace qv {

const ModelPaintSet* ModelPaintCache::paintTextures(D3D12Gpu& gpu, const std::shared_ptr<const ModelPaintView>& paint,
                                                    uint64_t run)
{
    if (!paint || !paint->painted)
        return nullptr;
    auto found = entries_.find(paint.get());
    if (found == entries_.end()) {
        const auto start = std::chrono::steady_clock::now();
        Entry entry;
        entry.paint = paint;
        entry.set.textures.resize(paint->pictures.size());
        entry.set.ready.assign(paint->pictures.size(), 0);
        // The paint's pictures are counted with the paint, not with the models' copies.
        ModelTextureCounts unused;
        for (size_t i = 0; i < paint->pictures.size(); ++i)
            entry.set.ready[i] = paint->pictures[i].ready() &&
                                 uploadImageTexture(gpu, paint->pictures[i], entry.set.textures[i], unused,
                                                    entry.use.firstBytes) &&
                                 entry.set.textures[i].shaderViewSlot != 0;
        builds_++;
        buildMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        found = entries_.emplace(paint.get(), std::move(entry)).first;
    }
    found->second.use.lastUse = run;
    return &found->second.set;
}

std::vector<uint64_t> ModelPaintCache::bytes() const
{
    std::vector<uint64_t> held;
    for (const auto& [paint, entry] : entries_)
        held.push_back(entry.use.firstBytes + entry.use.secondBytes);
    return held;
}

} // namespace qv
