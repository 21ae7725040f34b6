// What every console draw of a frame starts from: the destination and its display map, the
// viewport, the fixed raster state and samplers, and the constants and records the frame's
// programs read.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/d3d12_target_clears.h"

#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kLightRecordBytes = 40;
constexpr uint32_t kViewConstantsRegister = 3;

// The whole of video memory at the internal scale.
DisplayMap vramMap(uint32_t scale)
{
    DisplayMap map;
    map.scaleX = map.scaleY = float(scale);
    map.targetWidth = 1024 * scale;
    map.targetHeight = 512 * scale;
    return map;
}

} // namespace

void D3D12Renderer::Impl::setDisplayViewport(const DisplayMap& map)
{
    const DisplayMap::Viewport viewport = map.viewport();
    drawState.viewport = {viewport.x, viewport.y, viewport.width, viewport.height, 0.0f, 1.0f};
}

void D3D12Renderer::Impl::bindFrameConstants()
{
    const RendererOptions& options = planes.options();
    const bool multisampled = options.msaa > 1 && planes.msaaMirror.resource;
    drawState.targets[0] = multisampled ? &planes.msaaMirror : &planes.vramMirror;
    drawState.targets[1] = nullptr; // no layer plane is drawn by this backend yet
    drawState.targets[2] = nullptr;
    drawState.depthTarget = planes.depthPlane.resource ? &planes.depthPlane : nullptr;
    drawState.target0View = 0;
    drawState.depthView = 0;
    drawState.targetsChanged = true;

    frameMap = vramMap(std::max(options.internalScale, 1u));
    setDisplayViewport(frameMap);
    drawState.desc.raster = fixedStates.solidRaster;

    const bool samplersDiffer = drawState.samplers[0] != fixedStates.pointClampSampler ||
                                drawState.samplers[2] != fixedStates.linearClampSampler;
    drawState.samplers[0] = fixedStates.pointClampSampler;
    drawState.samplers[2] = fixedStates.linearClampSampler;
    if (samplersDiffer)
        drawState.samplersChanged = true;

    drawState.constants[kViewConstantsRegister] = gpu.uploadConstants(
        viewConstants.data(), uint32_t(viewConstants.size()), uint32_t(viewConstants.size()));
    mirrorNeedsResolve = mirrorNeedsResolve || multisampled;
}

void D3D12Renderer::Impl::stageLightRecords(const void* records, uint32_t count)
{
    if (!records || count == 0)
        return;
    const uint64_t bytes = uint64_t(count) * kLightRecordBytes;
    gpu.openCommandList();
    const D3D12RingSpan span = bytes <= D3D12Gpu::uploadPageBytes ? gpu.stageInRing(gpu.uploadRing(), bytes, 256, false)
                                                                  : gpu.stageOwnPage(bytes, false);
    if (!span)
        return;
    std::memcpy(span.cpu, records, size_t(bytes));
    drawState.vertexBuffer = {span.gpuAddress, uint32_t(bytes), kLightRecordBytes};
    lightRecords = span.gpuAddress;
    lightRecordBytes = uint32_t(bytes);
}

void D3D12Renderer::Impl::clearDepthPlane(bool depth, bool stencil)
{
    clearDepthTarget(gpu, planes.depthPlane, depth, stencil, 0.0f);
}

} // namespace qv
