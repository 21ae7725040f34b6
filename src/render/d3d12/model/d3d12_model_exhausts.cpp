// The models' exhausts: the hot plume's haze drawn into a half-size field of bends, which
// is then applied to the picture as a refraction, and the flames ray-marched over it.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

void D3D12ModelPass::drawExhaust(const ModelExhaust& exhaust, const char* pixel, float box)
{
    ModelExhaust record = exhaust;
    record.rows[7][2] = box;
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    D3D12DrawState& d = *drawState_;
    d.constants[9] = gpu_->uploadConstants(record.rows.data(), sizeof record.rows,
                                           std::max<uint32_t>(256, largest ? largest[9] : 0));
    usePrograms("vsExhaust", pixel);
    d.desc.inputLayout = 0;
    if (drawInstances(36, 1))
        state_.world.exhausts++;
}

void D3D12ModelPass::drawExhausts(const D3D12ModelFrame& frame)
{
    if (frame.exhausts.empty())
        return;
    beginScope("models exhausts");
    if (!bindScreenDepth(frame, exhaustDepth_))
        return;
    D3D12DrawState& d = *drawState_;
    const auto hot = [](const ModelExhaust& e) { return e.gasKelvin() > e.airKelvin() + 5.0f; };
    const bool hazeWanted = std::any_of(frame.exhausts.begin(), frame.exhausts.end(), hot);
    const uint32_t w = exhaustDepth_.width, h = exhaustDepth_.height;
    d.desc.raster = presets_.twoSided;
    d.depthStencil = presets_.off;
    if (state_.lookFlags[7] && hazeWanted) {
        const float clear[4] = {0, 0, 0, 0};
        if (!ensureTarget(*gpu_, (w + 1) / 2, (h + 1) / 2, DXGI_FORMAT_R16G16B16A16_FLOAT, hazeField_, false, clear)) {
            notes_.noteOnce("the device would not give the haze its field");
        } else {
            clearTarget(hazeField_.texture, clear, 0);
            for (D3D12Texture*& t : d.targets)
                t = nullptr;
            d.targets[0] = &hazeField_.texture;
            d.depthTarget = nullptr;
            d.target0View = 0;
            d.depthView = 0;
            d.targetsChanged = true;
            d.viewport = {0, 0, float(w / 2), float(h / 2), 0, 1};
            d.scissor = {screenScissor_.left / 2, screenScissor_.top / 2, (screenScissor_.right + 1) / 2,
                         (screenScissor_.bottom + 1) / 2};
            // The bends add up over the plumes.
            const float one[4] = {1, 1, 1, 1};
            d.setBlend(presets_.additive, one);
            setTexture(118, &exhaustDepth_.texture);
            for (const ModelExhaust& e : frame.exhausts)
                if (hot(e))
                    drawExhaust(e, "psExhaustHaze", 1.0f);
            setTexture(118, nullptr);
            if (copyPicture(frame)) {
                bindFrameTargets(frame, false);
                d.depthTarget = nullptr;
                d.setBlend(presets_.opaque, one);
                setTexture(76, &hazeField_.texture);
                setTexture(118, &exhaustDepth_.texture);
                setTexture(119, &colourCopy_);
                drawFullScreenBlock(programs_.model("psExhaustHazeApply"), presets_.off,
                                    programs_.model("vsModelFull"));
                for (size_t slot : {76, 118, 119})
                    setTexture(slot, nullptr);
            }
        }
    }
    // The flames glow over the picture, added to what is there.
    bindFrameTargets(frame, false);
    d.depthTarget = nullptr;
    d.targetsChanged = true;
    d.depthStencil = presets_.off;
    const float one[4] = {1, 1, 1, 1};
    d.setBlend(presets_.additiveColour, one);
    setTexture(118, &exhaustDepth_.texture);
    for (const ModelExhaust& e : frame.exhausts)
        if (e.peakKelvin() > 0)
            drawExhaust(e, "psExhaust", 0.0f);
    setTexture(118, nullptr);
}

} // namespace qv
