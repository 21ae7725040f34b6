// `renderer info modeldump DIR`: the model pass's textures read back into the folder, one
// file a subresource with its listing line, in the dump's order; a role this pass does not
// keep a texture for is listed as none.
#include "render/d3d12/model/d3d12_model_pass.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_pass_memory.h"

namespace qv {

std::string D3D12ModelPass::dumpTextures(D3D12Gpu& gpu, const std::string& folder)
{
    ModelDumpTextures t;
    t.environment = &sky_.captured;
    t.specular = &sky_.prefiltered;
    t.harmonics = &sky_.coefficients;
    t.dfg = &sky_.dfg;
    t.shadow = &shadowMap_.map;
    t.depthCopy = &occlusion_.screenDepth.texture;
    t.occlusionRaw = &occlusion_.raw[0].texture;
    t.occlusion = &occlusion_.blurred.texture;
    t.pathGbuffer = {&pathTargets_.gbufferA.texture, &pathTargets_.gbufferB.texture};
    t.pathLight = &pathTargets_.light.texture;
    t.pathHit = &pathTargets_.hit.texture;
    t.pathFirst = &pathTargets_.firstLight.texture;
    t.current = rays_.history.pingPong() & 1u;
    for (size_t slot = 0; slot < 2; ++slot) {
        const ModelHistorySlot& kept = pathTargets_.history[slot];
        t.history[slot] = {&kept.viewDepth.texture, &kept.motion.texture, &kept.air.texture};
    }
    t.pictureCopy = &colourCopy_;
    t.smoke = &smokeTarget_.texture;
    t.haze = &hazeField_.texture;
    return dumpModelPassTextures(state_.world.drew, modelDumpEntries(t), [&](const ModelDumpEntry& entry) {
        if (!entry.texture)
            return "  " + entry.name + ": none\n";
        // The entries point at this pass's own textures, which a readback moves to the copy
        // layout.
        auto& texture = const_cast<D3D12Texture&>(*entry.texture);
        return dumpSubresourceOrNone(gpu, folder, texture, entry.level, entry.layer, entry.bytesPerTexel, entry.name);
    });
}

} // namespace qv
