#include "render/d3d12/model/d3d12_model_shadow_map.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>

namespace qv {

void SelfShadowMap::ensure(uint32_t wanted, uint32_t sideWanted, uint64_t passFrame, const Maker& make)
{
    wanted = std::clamp<uint32_t>(wanted, 1, mostSlices);
    if (sideWanted != side) {
        map.reset();
        slices = 0;
        side = sideWanted;
        fourRefused = false;
        nextAttempt = 0;
    }
    if (slices >= wanted || passFrame < nextAttempt)
        return;
    const auto fail = [&] {
        refusals++;
        nextAttempt = passFrame + retryFrames;
    };
    if (!(fourRefused && wanted < mostSlices)) {
        if (makeShadowArray(mostSlices, make))
            return;
        fourRefused = true;
        if (wanted == mostSlices) {
            fail();
            return;
        }
    }
    if (!makeShadowArray(wanted, make))
        fail();
}

bool SelfShadowMap::makeShadowArray(uint32_t n, const Maker& make)
{
    D3D12Texture made;
    if (!make(n, side, made, refusal))
        return false;
    map.reset();
    map = std::move(made);
    slices = n;
    marks.madeAgain();
    keep.madeAgain();
    return true;
}

std::string SelfShadowMap::shortNote(uint32_t wanted) const
{
    if (slices >= wanted)
        return {};
    return "the device gave the self-shadow " + std::to_string(slices) + " of the " + std::to_string(wanted) +
           " slices asked for: the models past them go without";
}

SelfShadowMap::Maker shadowMapMaker(D3D12Gpu& gpu)
{
    return [&gpu](uint32_t slices, uint32_t side, D3D12Texture& made, std::string& reason) {
        return gpu.createCommittedTexture(readableDepthDesc(side, side, slices), made, &reason);
    };
}

} // namespace qv
