// The layer plane the frame's layer effects are collected in, and the bloom chain and the
// shaft buffer they are spread through, sized from the frame's picture.
#include "render/d3d11/sun/d3d11_layer_planes.h"

#include "render/d3d11/device/d3d11_target_texture.h"
#include "render/display/display_map.h"
#include "render/sky/bloom_levels.h"

namespace qv {

namespace gfx = plat::gfx;

bool D3D11LayerPlanes::makeColourPlane(gfx::D3d11Device* device, ColourPlane& plane, uint32_t width, uint32_t height)
{
    plane.width = plane.height = 0;
    if (!makeTargetTexture(device, width, height, DXGI_FORMAT_R11G11B10_FLOAT, plane.texture, plane.target, &plane.read,
                           1))
        return false;
    plane.width = width;
    plane.height = height;
    return true;
}

void D3D11LayerPlanes::releaseLayerPlanes()
{
    made_ = Made{};
}

bool D3D11LayerPlanes::fit(gfx::D3d11Device* device, gfx::D3d11Context* context, uint32_t baseWidth,
                           uint32_t baseHeight, uint32_t scale, uint32_t samples)
{
    Made& made = made_;
    if (made.layer && made.baseWidth == baseWidth && made.baseHeight == baseHeight && made.scale == scale &&
        made.samples == samples)
        return true;
    releaseLayerPlanes();
    const auto refuse = [this](const char* why) {
        made_ = Made{};
        status_ = why;
        return false;
    };
    const uint32_t width = 1024 * scale, height = 512 * scale;
    if (!context || !makeTargetTexture(device, width, height, DXGI_FORMAT_R8_UNORM, made.layer, made.layerTarget,
                                       &made.layerRead, 1))
        return refuse("the device would not give us a layer plane");
    if (samples > 1 && !makeTargetTexture(device, width, height, DXGI_FORMAT_R8_UNORM, made.multisampled,
                                          made.multisampledTarget, nullptr, samples))
        return refuse("the device would not give us a multisample layer plane");
    const std::array<BloomSize, kBloomLevels> levels = bloomLevels({baseWidth, baseHeight});
    for (size_t i = 0; i < levels.size(); ++i)
        if (!makeColourPlane(device, made.bloom[i], levels[i].width, levels[i].height))
            return refuse("the device would not give us a bloom chain");
    if (!makeColourPlane(device, made.shafts, baseWidth, baseHeight))
        return refuse("the device would not give us a shaft buffer");
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    context->clearRenderTargetView(*made.layerTarget, clear);
    if (made.multisampledTarget)
        context->clearRenderTargetView(*made.multisampledTarget, clear);
    made.baseWidth = baseWidth;
    made.baseHeight = baseHeight;
    made.scale = scale;
    made.samples = samples;
    status_.clear();
    return true;
}

void D3D11LayerPlanes::clearLayerPlane(gfx::D3d11Context* context, const LedgerRect& drawn, bool whole)
{
    const gfx::Ref<gfx::D3d11RenderTargetView>& plane = made_.multisampledTarget ? made_.multisampledTarget
                                                                                 : made_.layerTarget;
    if (!plane || !context) {
        clearText_ = "not at all - there is no plane";
        return;
    }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!whole) {
        DisplayMap memory;
        memory.scaleX = memory.scaleY = float(made_.scale);
        memory.targetWidth = 1024 * made_.scale;
        memory.targetHeight = 512 * made_.scale;
        const DisplayMap::TargetRect r = memory.toTargetRect(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
        if (r.right > r.left && r.bottom > r.top) {
            const gfx::D3d11Rect rect{r.left, r.top, r.right, r.bottom};
            context->clearView(*plane, clear, &rect, 1);
            clearText_ = "over the rectangle this frame drew into";
            return;
        }
    }
    context->clearRenderTargetView(*plane, clear);
    ++wholeClears_;
    clearText_ = "whole, because the plane was not collected last frame";
}

void D3D11LayerPlanes::resolve(gfx::D3d11Context& context)
{
    if (made_.multisampled && made_.layer)
        context.resolveSubresource(*made_.layer, 0, *made_.multisampled, 0, DXGI_FORMAT_R8_UNORM);
}

} // namespace qv
