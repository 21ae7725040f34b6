// The layer plane the frame's layer effects are collected in, and the bloom chain and the
// shaft buffer they are spread through, sized from the frame's picture.
#include "render/d3d11/d3d11_impl.h"
#include "render/frame/sun_post_frame.h"
#include "render/sky/bloom_levels.h"

namespace qv {

namespace gfx = plat::gfx;

bool D3D11Renderer::Impl::makeColourPlane(ColourPlane& plane, uint32_t width, uint32_t height)
{
    plane.width = plane.height = 0;
    if (!makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R11G11B10_FLOAT, plane.texture, plane.target,
                           &plane.read, 1))
        return false;
    plane.width = width;
    plane.height = height;
    return true;
}

void D3D11Renderer::Impl::releaseLayerPlanes()
{
    const std::string status = layerPlanes.status;
    layerPlanes = LayerPlanes{};
    layerPlanes.status = status;
}

bool D3D11Renderer::Impl::makeLayerPlanes()
{
    const auto [baseWidth, baseHeight] = bloomBase(scene, displayRect(), options.internalScale);
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t samples = std::max(options.msaa, 1u);
    LayerPlanes& made = layerPlanes;
    if (made.layer && made.baseWidth == baseWidth && made.baseHeight == baseHeight && made.scale == scale &&
        made.samples == samples)
        return true;
    releaseLayerPlanes();
    const auto refuse = [this](const char* why) {
        layerPlanes = LayerPlanes{};
        layerPlanes.status = why;
        return false;
    };
    const uint32_t width = 1024 * scale, height = 512 * scale;
    if (!makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R8_UNORM, made.layer, made.layerTarget,
                           &made.layerRead, 1))
        return refuse("the device would not give us a layer plane");
    if (samples > 1 && !makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R8_UNORM, made.multisampled,
                                          made.multisampledTarget, nullptr, samples))
        return refuse("the device would not give us a multisample layer plane");
    const std::array<BloomSize, kBloomLevels> levels = bloomLevels({baseWidth, baseHeight});
    for (size_t i = 0; i < levels.size(); ++i)
        if (!makeColourPlane(made.bloom[i], levels[i].width, levels[i].height))
            return refuse("the device would not give us a bloom chain");
    if (!makeColourPlane(made.shafts, baseWidth, baseHeight))
        return refuse("the device would not give us a shaft buffer");
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    context->clearRenderTargetView(*made.layerTarget, clear);
    if (made.multisampledTarget)
        context->clearRenderTargetView(*made.multisampledTarget, clear);
    made.baseWidth = baseWidth;
    made.baseHeight = baseHeight;
    made.scale = scale;
    made.samples = samples;
    made.status.clear();
    return true;
}

void D3D11Renderer::Impl::clearLayerPlane(bool whole)
{
    const gfx::Ref<gfx::D3d11RenderTargetView>& plane = layerPlanes.multisampledTarget ? layerPlanes.multisampledTarget
                                                                                       : layerPlanes.layerTarget;
    if (!plane || !context) {
        layerClear = "not at all - there is no plane";
        return;
    }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!whole) {
        DisplayMap memory;
        memory.scaleX = memory.scaleY = float(layerPlanes.scale);
        memory.targetWidth = 1024 * layerPlanes.scale;
        memory.targetHeight = 512 * layerPlanes.scale;
        const DisplayMap::TargetRect r = memory.toTargetRect(worldRect.x0, worldRect.y0, worldRect.x1, worldRect.y1);
        if (r.right > r.left && r.bottom > r.top) {
            const gfx::D3d11Rect drawn{r.left, r.top, r.right, r.bottom};
            context->clearView(*plane, clear, &drawn, 1);
            layerClear = "over the rectangle this frame drew into";
            return;
        }
    }
    context->clearRenderTargetView(*plane, clear);
    ++wholeLayerClears;
    layerClear = "whole, because the plane was not collected last frame";
}

} // namespace qv
