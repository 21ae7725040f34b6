// The frame step that carries the world's own set into the picture's targets: the world's
// multi-sampled colour resolved, its mark drawn from its stencil, its colour and layer
// carried at the picture's size, and the mark raised into the picture's stencil.
#include "render/d3d12/d3d12_impl.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kLayerMsSlot = 85;
constexpr uint32_t kLayerOneSlot = 86;
constexpr uint32_t kColourMsSlot = 89;

DisplayMap::TargetRect clampedTo(DisplayMap::TargetRect r, const D3D12Texture& t)
{
    r.left = std::clamp(r.left, 0, int32_t(t.width));
    r.right = std::clamp(r.right, 0, int32_t(t.width));
    r.top = std::clamp(r.top, 0, int32_t(t.height));
    r.bottom = std::clamp(r.bottom, 0, int32_t(t.height));
    return r;
}

D3D12_RECT asRect(const DisplayMap::TargetRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

void D3D12Renderer::Impl::resolveWorld(const WorldResolveAsk& ask)
{
    WorldCarry& world = worldCarry;
    PictureTargetSet& main = pictureTargets.set;
    if (!world.colour.resource || !main.depth.resource || !makeUpscalePrograms(nullptr))
        return;
    drawState.targets[0] = drawState.targets[1] = drawState.targets[2] = nullptr;
    drawState.depthTarget = nullptr;
    drawState.targetsChanged = true;

    // The destinations among the picture's targets.
    D3D12PictureSlot& slot = pictureTargets.slots[size_t(std::clamp(ask.slot, 0, 1))];
    const bool multisampled = planes.options().msaa > 1;
    D3D12Texture* colour = nullptr;
    D3D12Texture* layer = nullptr;
    if (ask.ownPicture && ask.slotHeld) {
        colour = multisampled ? &main.colour : &slot.colour;
        layer = multisampled ? &main.layer : &slot.layer;
    } else {
        colour = &slot.linearColour;
        layer = multisampled ? &main.layer : &slot.layer;
    }
    const int32_t x1 = display.x + display.width;
    const int32_t y1 = display.y + display.height;
    const DisplayMap::TargetRect worldRect = clampedTo(ask.worldMap.toTargetRect(display.x, display.y, x1, y1),
                                                       world.colour);
    const DisplayMap::TargetRect pictureRect = clampedTo(ask.pictureMap.toTargetRect(display.x, display.y, x1, y1),
                                                         main.depth);
    const int32_t worldClamp[4] = {worldRect.left, worldRect.top, worldRect.right, worldRect.bottom};
    const float conversion = upscalePlan.active && upscalePlan.linearWorld ? 2.0f : 0.0f;
    const FixedState fixed = copyFixedState(fixedStates);

    timing.beginSpan(GpuTiming::Span::WorldScale);
    if (world.samples > 1) {
        gpu.openCommandList();
        gpu.resolveTexture(world.colour, world.msaaColour, world.colourFormat, 0);
    }
    // Where the world drew, in the world's own coordinates.
    upscaleSet.drawBit(gpu, drawState, fixed, world.depth, world.worldBit, asRect(worldRect));
    // DLSS makes the picture when it is the upscaler in force; where it cannot, the world is
    // carried here as without it, and its note says why.
    const bool dlss = upscalePlan.effectiveMode == 2 && colour->resource &&
                      evaluateUpscaler(*colour, asRect(pictureRect), asRect(worldRect));
    if (colour->resource && !dlss) {
        if (colour->samples > 1 && colour->samples == world.samples && colour->width == world.width &&
            colour->height == world.height) {
            UpscaleBlock block = upscaleBlock(world.msaaColour, *colour, worldClamp);
            block.mode = {1.0f, 0.0f, 0.0f, conversion};
            upscaleSet.preparePass(gpu, drawState, fixed, colour, nullptr, asRect(pictureRect),
                                   upscaleSet.program(UpscaleSet::psColourMs), block);
            drawState.textures[kColourMsSlot] = &world.msaaColour;
            drawState.depthStencil = depthAndStencilOff();
            drawState.stencilRef = 0;
            if (!drawState.drawInstanced(3, 1, 0))
                ++upscaleSet.failedDraws;
            ++world.coloursBySample;
        } else {
            upscaleSet.upscale(gpu, drawState, fixed, world.colour, *colour, asRect(pictureRect), worldClamp,
                               conversion);
        }
    }
    if (layer->resource) {
        const bool one = world.samples <= 1;
        upscaleSet.preparePass(gpu, drawState, fixed, layer, nullptr, asRect(pictureRect),
                               upscaleSet.program(one ? UpscaleSet::psLayerOne : UpscaleSet::psLayerMs),
                               upscaleBlock(world.layer, *layer, worldClamp));
        drawState.textures[one ? kLayerOneSlot : kLayerMsSlot] = &world.layer;
        drawState.depthStencil = depthAndStencilOff();
        drawState.stencilRef = 0;
        if (!drawState.drawInstanced(3, 1, 0))
            ++upscaleSet.failedDraws;
    }
    // The picture's stencil raised where the world drew.
    upscaleSet.raiseBit(gpu, drawState, fixed, main.depth, asRect(pictureRect), world.worldBit, worldClamp);
    drawState.clearTextures();
    ++world.carries;
    timing.endSpan(GpuTiming::Span::WorldScale);
}

} // namespace qv
