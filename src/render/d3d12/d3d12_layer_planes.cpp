// The layer plane, the bloom chain and the shaft buffer made and kept by the shown picture's
// size, and the frame's part in them: whether it collects the plane, the plane cleared for
// it, and the multisampled plane resolved once the frame's picture is finished.
#include "render/d3d12/d3d12_layer_planes.h"

#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/d3d12_target_clears.h"
#include "render/d3d12/d3d12_target_makers.h"

#include <algorithm>

namespace qv {

void D3D12LayerPlanes::drop()
{
    plane.reset();
    multisampled.reset();
    for (D3D12Texture& level : bloom)
        level.reset();
    bloomSizes = {};
    shafts.reset();
    base = {};
    scale = samples = 0;
}

namespace {

constexpr float kNone[4] = {0, 0, 0, 1};

} // namespace

bool D3D12Renderer::Impl::makeShaftBuffer(uint32_t width, uint32_t height)
{
    return makeTargetOfFormat(gpu, width, height, layerPlanes.shafts, DXGI_FORMAT_R11G11B10_FLOAT, kNone);
}

void D3D12Renderer::Impl::dropLayerPlanes()
{
    layerPlanes.drop();
}

bool D3D12Renderer::Impl::makeLayerPlanes()
{
    const RendererOptions& options = planes.options();
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t samples = std::max(options.msaa, 1u);
    const LedgerRect shown = {display.x, display.y, display.x + display.width, display.y + display.height};
    const BloomSize base = bloomBaseFor(resolve, shown, scale);
    D3D12LayerPlanes& made = layerPlanes;
    if (made.plane.resource && made.base == base && made.scale == scale && made.samples == samples)
        return true;
    made.drop();
    const auto refuse = [&made](const char* why) {
        made.drop();
        made.note = why;
        return false;
    };
    if (!makeTargetPair(gpu, 1024 * scale, 512 * scale, samples, made.plane, made.multisampled, DXGI_FORMAT_R8_UNORM))
        return refuse(made.plane.resource ? "the device would not give us a multisample layer plane"
                                          : "the device would not give us a layer plane");
    made.bloomSizes = bloomLevels(base);
    for (size_t i = 0; i < kBloomLevels; ++i)
        if (!makeTargetOfFormat(gpu, made.bloomSizes[i].width, made.bloomSizes[i].height, made.bloom[i],
                                DXGI_FORMAT_R11G11B10_FLOAT, kNone))
            return refuse("the device would not give us a bloom chain");
    if (!makeShaftBuffer(base.width, base.height))
        return refuse("the device would not give us a shaft buffer");
    const float zero[4] = {0, 0, 0, 0};
    clearColourTarget(gpu, made.plane, zero);
    clearColourTarget(gpu, made.multisampled, zero);
    made.base = base;
    made.scale = scale;
    made.samples = samples;
    made.note.clear();
    return true;
}

void D3D12Renderer::Impl::prepareLayerPlane()
{
    D3D12LayerPlanes& made = layerPlanes;
    D3D12Texture& plane = made.multisampled.resource ? made.multisampled : made.plane;
    const float zero[4] = {0, 0, 0, 0};
    const D3D12_RECT drawn = displayInMirror();
    if (made.collectedLast && drawn.right > drawn.left && drawn.bottom > drawn.top) {
        clearColourRect(gpu, plane, zero, drawn);
        return;
    }
    clearColourTarget(gpu, plane, zero);
    ++made.wholeClears;
}

void D3D12Renderer::Impl::startLayerCollection(bool radiance, bool drawsAnything)
{
    D3D12LayerPlanes& made = layerPlanes;
    made.collecting = (radiance || showStages.layer) && drawsAnything && makeLayerPlanes();
    if (made.collecting)
        prepareLayerPlane();
}

void D3D12Renderer::Impl::endLayerCollection(bool drawsAnything)
{
    D3D12LayerPlanes& made = layerPlanes;
    if (made.collecting) {
        if (made.multisampled.resource)
            gpu.resolveTexture(made.plane, made.multisampled, DXGI_FORMAT_R8_UNORM, 0);
        made.collected = made.collectedLast = true;
        made.collection.clear();
    } else {
        made.collected = made.collectedLast = false;
        made.collection = drawsAnything ? "not at all - the plane was not collected" : "nothing to collect";
    }
    made.collecting = false;
}

} // namespace qv
