// The picture pass: a picture drawn into a target over a rectangle through the 16-byte
// display rectangle, with the backend's 2D picture programs unless the caller gives its
// own pixel program.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

namespace {

constexpr uint32_t kDisplayRectRegister = 2;

} // namespace

bool D3D12Renderer::Impl::drawPicture(D3D12Texture& target, const D3D12_RECT& rect, D3D12Texture& source,
                                      const float displayRect[4], const D3D12Program* pixel, uint32_t outputSampler)
{
    D3D12DrawState& s = drawState;
    const FixedState fixed = copyFixedState(fixedStates);
    // The scan-out's own programs map the rectangle at the corners; a caller's program, at
    // each pixel.
    setFullScreenPass(target, rect, programSet.program(kConsoleGroup, pixel ? "bvs" : "bvsOut"),
                      pixel ? pixel : programSet.program(kConsoleGroup, "bpsOut"), fixed.blend);
    s.desc.raster = fixed.raster;
    // With an output sampler of its own the picture is read through it, the point sampler
    // beside it.
    const uint32_t samplers[2] = {outputSampler != 0 ? fixedStates.pointClampSampler : fixed.sampler,
                                  outputSampler != 0 ? outputSampler : fixed.sampler};
    for (const uint32_t slot : {0u, 1u})
        if (s.samplers[slot] != samplers[slot]) {
            s.samplers[slot] = samplers[slot];
            s.samplersChanged = true;
        }
    s.constants[kDisplayRectRegister] = gpu.uploadConstants(displayRect, 16, 16);
    s.textures[0] = &source;
    s.texturesChanged = true;
    const bool drew = s.drawInstanced(3, 1, 0);
    if (!drew)
        ++drawFailures;
    s.textures[0] = nullptr;
    s.texturesChanged = true;
    return drew;
}

void D3D12Renderer::Impl::setFullScreenPass(D3D12Texture& target, const D3D12_RECT& rect, const D3D12Program* vertex,
                                            const D3D12Program* pixel, const D3D12_BLEND_DESC& blend)
{
    D3D12DrawState& s = drawState;
    s.targets[0] = &target;
    s.targets[1] = s.targets[2] = nullptr;
    s.depthTarget = nullptr;
    s.target0View = 0;
    s.depthView = 0;
    s.targetsChanged = true;
    s.viewport = {
        float(rect.left), float(rect.top), float(rect.right - rect.left), float(rect.bottom - rect.top), 0.0f, 1.0f};
    s.scissor = rect;
    s.desc.raster = fixedStates.solidRaster;
    s.setBlend(blend, nullptr);
    s.depthStencil = fixedStates.noDepth;
    s.stencilRef = 0;
    s.vertexProgram = vertex;
    s.desc.vertexProgram = vertex ? vertex->id : 0;
    s.desc.inputLayout = 0;
    s.pixelAsked = pixel;
}

bool D3D12Renderer::Impl::drawFullScreen()
{
    const bool drew = drawState.drawInstanced(3, 1, 0);
    if (!drew)
        ++drawFailures;
    drawState.clearTextures();
    return drew;
}

} // namespace qv
