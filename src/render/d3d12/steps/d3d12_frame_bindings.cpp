// What every console draw of a frame starts from: the destination and its display map, the
// viewport, the fixed raster state and samplers, and the constants and records the frame's
// programs read.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/frame/console_pass.h"
#include "world/atmosphere/atmo_constants.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kLightRecordBytes = 40;
constexpr size_t kCoverageShift = 10; // viewShift.z
constexpr uint32_t kFrameRegister = 0;
constexpr uint32_t kViewConstantsRegister = 3;
// The view block's radiance word: the w of atmoTransport.
constexpr size_t kRadianceWord = offsetof(AtmoConstants, atmoTransport) + 3 * sizeof(float);
static_assert(sizeof(AtmoConstants) == 560, "the Atmo block is the frame's view block");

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

D3D12_GPU_VIRTUAL_ADDRESS D3D12Renderer::Impl::setRadiance(bool on)
{
    viewConstants = worldView;
    const float word = on ? 1.0f : 0.0f;
    std::memcpy(viewConstants.data() + kRadianceWord, &word, sizeof word);
    const uint32_t bytes = uint32_t(viewConstants.size());
    const D3D12_GPU_VIRTUAL_ADDRESS address = gpu.uploadConstants(
        viewConstants.data(), bytes, std::max(bytes, programs.largestConstants()[kViewConstantsRegister]));
    drawState.constants[kViewConstantsRegister] = address;
    return address;
}

bool D3D12Renderer::Impl::inRadiance() const
{
    float word = 0.0f;
    std::memcpy(&word, viewConstants.data() + kRadianceWord, sizeof word);
    return word > 0.5f;
}

void D3D12Renderer::Impl::setDisplayViewport(const DisplayMap& map)
{
    const DisplayMap::Viewport viewport = map.viewport();
    drawState.viewport = {viewport.x, viewport.y, viewport.width, viewport.height, 0.0f, 1.0f};
}

D3D12Renderer::Impl::WorldTargets D3D12Renderer::Impl::worldTargets(const FrameDestination& destination)
{
    const bool multisampled = planes.options().msaa > 1;
    WorldTargets t;
    if (destination.ownPicture && destination.worldCarried) {
        t.colour = worldCarry.samples > 1 ? &worldCarry.msaaColour : &worldCarry.colour;
        t.layer = destination.layerOutput ? &worldCarry.layer : nullptr;
        t.depth = &worldCarry.depth;
    } else if (destination.ownPicture) {
        // With MSAA the picture is drawn into the main targets and resolved into its slot.
        D3D12PictureSlot& slot = pictureTargets.slots[std::min(destination.slot, 1u)];
        PictureTargetSet& main = pictureTargets.set;
        if (multisampled)
            t.colour = destination.linear ? &main.linearColour : &main.colour;
        else
            t.colour = destination.linear ? &slot.linearColour : &slot.colour;
        t.layer = multisampled ? &main.layer : &slot.layer;
        t.depth = &main.depth;
    } else {
        t.colour = multisampled && planes.msaaMirror.resource ? &planes.msaaMirror : &planes.vramMirror;
        t.depth = &planes.depthPlane;
    }
    return t;
}

DisplayMap D3D12Renderer::Impl::drawnMap(const FrameDestination& destination) const
{
    return !destination.ownPicture    ? vramMap(std::max(planes.options().internalScale, 1u))
           : destination.worldCarried ? destination.worldMap
                                      : destination.pictureMap;
}

void D3D12Renderer::Impl::bindFrameConstants(const FrameDestination& destination)
{
    const RendererOptions& options = planes.options();
    const bool multisampled = options.msaa > 1;
    const bool intoMemory = !destination.ownPicture;
    const WorldTargets targets = worldTargets(destination);
    D3D12Texture* colour = targets.colour;
    D3D12Texture* layer = targets.layer;
    D3D12Texture* depth = targets.depth;
    // The console's draws mark the layer plane while the frame collects it.
    if (intoMemory && sunPost.collecting)
        layer = multisampled && sunPost.planes.multisampled.resource ? &sunPost.planes.multisampled
                                                                     : &sunPost.planes.layer;
    const auto made = [](D3D12Texture* texture) { return texture && texture->resource ? texture : nullptr; };
    drawState.targets[0] = made(colour);
    drawState.targets[1] = drawState.targets[0] ? made(layer) : nullptr;
    drawState.targets[2] = nullptr;
    drawState.depthTarget = made(depth);
    drawState.target0View = 0;
    drawState.depthView = 0;
    drawState.targetsChanged = true;

    frameMap = drawnMap(destination);
    setDisplayViewport(frameMap);
    drawState.desc.raster = fixedStates.solidRaster;

    drawState.vertexProgram = programSet.program(kConsoleGroup, "vs");
    drawState.pixelAsked = programSet.program(kConsoleGroup, "ps");
    drawState.pixelProgram = drawState.pixelAsked;
    drawState.desc.vertexProgram = drawState.vertexProgram ? drawState.vertexProgram->id : 0;
    drawState.desc.pixelProgram = drawState.pixelProgram ? drawState.pixelProgram->id : 0;
    drawState.desc.inputLayout = programSet.sixElementLayout();
    drawState.texturesChanged = true;

    const bool samplersDiffer = drawState.samplers[0] != fixedStates.pointClampSampler ||
                                drawState.samplers[2] != fixedStates.linearClampSampler;
    drawState.samplers[0] = fixedStates.pointClampSampler;
    drawState.samplers[2] = fixedStates.linearClampSampler;
    if (samplersDiffer)
        drawState.samplersChanged = true;

    drawState.constants[kViewConstantsRegister] = gpu.uploadConstants(
        viewConstants.data(), uint32_t(viewConstants.size()),
        std::max(uint32_t(viewConstants.size()), programs.largestConstants()[kViewConstantsRegister]));
    bindAtmosphere();
    stageViewConstants(frameMap, destination.worldCarried);
    mirrorNeedsResolve = mirrorNeedsResolve || (intoMemory && multisampled);
    // The frame's batch vertices, once staged, are the console draws' vertex buffer again.
    if (lightRecords != 0)
        drawState.vertexBuffer = {lightRecords, lightRecordBytes, kLightRecordBytes};
}

std::array<float, 12> D3D12Renderer::Impl::viewBlockFor(const DisplayMap& map, bool jitterApplies) const
{
    std::array<float, 12> block = viewportFor(map, jitterApplies && upscalePlan.jitterOn, upscalePlan.jitterX,
                                              upscalePlan.jitterY);
    block[kCoverageShift] = coverageShift(planes.options());
    return block;
}

void D3D12Renderer::Impl::stageViewConstants(const DisplayMap& map, bool jitterApplies)
{
    frameBlockJitters = jitterApplies;
    frameBlock = viewBlockFor(map, jitterApplies);
    const uint32_t bytes = uint32_t(sizeof(frameBlock));
    drawState.constants[kFrameRegister] = gpu.uploadConstants(
        frameBlock.data(), bytes, std::max(bytes, programs.largestConstants()[kFrameRegister]));
}

void D3D12Renderer::Impl::bindAtmosphere()
{
    const auto bound = [](D3D12Texture& table) { return table.resource ? &table : nullptr; };
    drawState.textures[4] = bound(atmosphere.transmittance);
    drawState.textures[5] = bound(atmosphere.sky);
    drawState.textures[6] = bound(atmosphere.skyRecords);
    if (atmosphere.secondGroup) {
        drawState.textures[50] = bound(atmosphere.multiple);
        drawState.textures[51] = bound(atmosphere.airLight);
        drawState.textures[52] = bound(atmosphere.airTransmittance);
        drawState.textures[53] = bound(atmosphere.skySurface);
    }
    drawState.texturesChanged = true;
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
