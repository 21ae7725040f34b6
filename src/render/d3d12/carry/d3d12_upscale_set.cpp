// The carry passes between the world's set and the frame's targets.
#include "render/d3d12/carry/d3d12_upscale_set.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kUpscaleRegister = 1;
constexpr uint32_t kBitMsSlot = 87;
constexpr uint32_t kBitOneSlot = 88;
constexpr uint32_t kLinearSamplerSlot = 1;

D3D12_DEPTH_STENCIL_DESC stencilPass(D3D12_STENCIL_OP pass, D3D12_COMPARISON_FUNC func, uint8_t writeMask)
{
    D3D12_DEPTH_STENCIL_DESC d;
    std::memset(&d, 0, sizeof d);
    d.DepthEnable = FALSE;
    d.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
    d.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    d.StencilEnable = TRUE;
    d.StencilReadMask = 0xFF;
    d.StencilWriteMask = writeMask;
    d.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, pass, func};
    d.BackFace = d.FrontFace;
    return d;
}

} // namespace

D3D12_DEPTH_STENCIL_DESC depthAndStencilOff()
{
    D3D12_DEPTH_STENCIL_DESC d;
    std::memset(&d, 0, sizeof d);
    d.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
    d.DepthFunc = D3D12_COMPARISON_FUNC_LESS;
    d.StencilReadMask = 0xFF;
    d.StencilWriteMask = 0xFF;
    d.FrontFace = {D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_COMPARISON_FUNC_ALWAYS};
    d.BackFace = d.FrontFace;
    return d;
}

bool UpscaleSet::makePrograms(const D3D12CompileSetup& setup, bool dxil, D3D12Programs& programs, ProgramLog& log,
                              std::string* reason)
{
    if (programs_.make(setup, dxil, programs, log))
        return true;
    if (reason)
        *reason = programs_.failure();
    return false;
}

void prepareFullScreenPass(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, const D3D12Program* vertex,
                           const D3D12Program* pixel, D3D12Texture* colour, D3D12Texture* depth,
                           const D3D12_RECT& scissor, const UpscaleBlock& block)
{
    state.targets[0] = colour;
    state.targets[1] = nullptr;
    state.targets[2] = nullptr;
    state.depthTarget = depth;
    state.target0View = 0;
    state.depthView = 0;
    state.targetsChanged = true;
    const D3D12Texture* sized = colour ? colour : depth;
    state.viewport = {0.0f, 0.0f, sized ? float(sized->width) : 0.0f, sized ? float(sized->height) : 0.0f, 0.0f, 1.0f};
    state.scissor = scissor;
    state.desc.raster = fixed.raster;
    const float ones[4] = {1, 1, 1, 1};
    state.setBlend(fixed.blend, ones);
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex ? vertex->id : 0;
    state.pixelAsked = pixel;
    state.clearTextures();
    state.constants[kUpscaleRegister] = gpu.uploadConstants(&block, sizeof block, sizeof block);
}

void UpscaleSet::preparePass(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture* colour,
                             D3D12Texture* depth, const D3D12_RECT& scissor, const D3D12Program* pixel,
                             const UpscaleBlock& block)
{
    prepareFullScreenPass(gpu, state, fixed, program(vsUpscale), pixel, colour, depth, scissor, block);
}

void UpscaleSet::drawPass(D3D12DrawState& state)
{
    if (!state.drawInstanced(3, 1, 0))
        ++failedDraws;
}

void UpscaleSet::raiseBit(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& plane,
                          const D3D12_RECT& scissor, D3D12Texture& bit, const int32_t sourceRect[4])
{
    if (scissor.right <= scissor.left || scissor.bottom <= scissor.top || !plane.resource || plane.depthViewSlot == 0)
        return;
    gpu.openCommandList();
    gpu.transition(plane, d3d12_state::depthWrite);
    gpu.flushBarriers();
    gpu.list()->ClearDepthStencilView(gpu.depthHandle(plane.depthViewSlot), D3D12_CLEAR_FLAG_STENCIL, 0.0f, 0, 1,
                                      &scissor);
    const bool one = bit.samples <= 1;
    preparePass(gpu, state, fixed, nullptr, &plane, scissor, program(one ? psRaiseOne : psRaiseMs),
                upscaleBlock(bit, plane, sourceRect));
    const uint32_t slot = one ? kBitOneSlot : kBitMsSlot;
    state.textures[slot] = &bit;
    state.texturesChanged = true;
    state.depthStencil = stencilPass(D3D12_STENCIL_OP_REPLACE, D3D12_COMPARISON_FUNC_ALWAYS, 0xFF);
    state.stencilRef = 1;
    drawPass(state);
    state.textures[slot] = nullptr;
    state.texturesChanged = true;
}

void UpscaleSet::drawBit(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& plane,
                         D3D12Texture& colour, const D3D12_RECT& rect)
{
    const float clear[4] = {0, 0, 0, 0};
    clearColourTarget(gpu, colour, clear);
    preparePass(gpu, state, fixed, &colour, &plane, rect, program(psWorldBit), UpscaleBlock());
    state.depthStencil = stencilPass(D3D12_STENCIL_OP_KEEP, D3D12_COMPARISON_FUNC_EQUAL, 0);
    state.stencilRef = 1;
    drawPass(state);
}

void UpscaleSet::upscale(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& source,
                         D3D12Texture& target, const D3D12_RECT& scissor, const int32_t sourceRect[4], float conversion)
{
    UpscaleBlock block = upscaleBlock(source, target, sourceRect);
    const bool same = source.width == target.width && source.height == target.height;
    block.mode = {same ? 1.0f : 0.0f, 0.0f, 0.0f, conversion};
    if (!drawTexture(gpu, state, fixed, source, target, scissor, block))
        ++failedDraws;
}

bool UpscaleSet::drawTexture(D3D12Gpu& gpu, D3D12DrawState& state, const FixedState& fixed, D3D12Texture& source,
                             D3D12Texture& target, const D3D12_RECT& scissor, const UpscaleBlock& block)
{
    preparePass(gpu, state, fixed, &target, nullptr, scissor, program(psUpscale), block);
    state.textures[UpscaleSet::kColourSlot] = &source;
    state.texturesChanged = true;
    if (state.samplers[kLinearSamplerSlot] != fixed.sampler) {
        state.samplers[kLinearSamplerSlot] = fixed.sampler;
        state.samplersChanged = true;
    }
    state.depthStencil = depthAndStencilOff();
    state.stencilRef = 0;
    const bool drew = state.drawInstanced(3, 1, 0);
    state.textures[UpscaleSet::kColourSlot] = nullptr;
    state.texturesChanged = true;
    return drew;
}

} // namespace qv
