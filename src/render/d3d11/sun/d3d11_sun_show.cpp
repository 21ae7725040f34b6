#include "render/d3d11/sun/d3d11_sun_show.h"

#include "render/d3d11/device/d3d11_device_door.h"
#include "render/d3d11/sun/d3d11_layer_planes.h"
#include "render/present/gpu_timing.h"
#include "render/shaders/shader_log.h"
#include "render/sun/sun_show_lines.h"
#include "world/atmosphere/atmo_constants.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint8_t kSunSource = 1;
constexpr float kCleared[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint32_t kHudDisplaySlot = 49; // the HUD's picture in display values

} // namespace

const D3d11Shader* D3D11SunShow::program(const char* entry) const
{
    return find(entry);
}

D3d11Shader* D3D11SunShow::find(const char* entry) const
{
    const std::string name = entry;
    for (size_t i = 0; i < fixed_.size(); ++i)
        if (name == kFixedComposites[i])
            return fixed_[i].get();
    return name == "psBright"  ? bright_.get()
           : name == "psDown"  ? down_.get()
           : name == "psUp"    ? up_.get()
           : name == "psShaft" ? shaft_.get()
           : name == "psFinal" ? final_.get()
                               : nullptr;
}

bool D3D11SunShow::create(D3d11Device& device, const ShaderLogHandle& shaders, std::string& error)
{
    ready_ = false;
    device_ = Ref<D3d11Device>::share(&device);
    const auto refused = [&] {
        if (error.empty())
            error = "the sun show's state was refused";
        return false;
    };
    if (!makeProgram(device, shaders, kSunSource, ShaderStage::Vertex, "vs", "vs_5_0", vertexProgram_, error) ||
        !makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, "psBright", "ps_5_0", bright_, error) ||
        !makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, "psDown", "ps_5_0", down_, error) ||
        !makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, "psUp", "ps_5_0", up_, error) ||
        !makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, "psShaft", "ps_5_0", shaft_, error) ||
        !makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, "psFinal", "ps_5_0", final_, error))
        return refused();
    static_assert(kFixedComposites.size() == std::tuple_size_v<decltype(fixed_)>);
    for (size_t i = 0; i < fixed_.size(); ++i)
        if (!makeProgram(device, shaders, kSunSource, ShaderStage::Pixel, kFixedComposites[i], "ps_5_0", fixed_[i],
                         error))
            return refused();

    D3d11SamplerDesc sampler;
    sampler.filter = D3d11Filter::Linear;
    sampler.addressU = sampler.addressV = sampler.addressW = D3d11Address::Clamp;
    D3d11BufferDesc block;
    block.byteWidth = sizeof(PostConstants);
    block.usage = D3d11Usage::Dynamic;
    block.bindFlags = kBindConstantBuffer;
    block.cpuAccess = kCpuWrite;
    D3d11RasterizerDesc rasterizer;
    rasterizer.fill = D3d11Fill::Solid;
    rasterizer.cull = D3d11Cull::None;
    rasterizer.depthClip = true;
    rasterizer.scissor = true;
    D3d11BlendDesc write;
    D3d11BlendDesc add;
    add.targets[0].enable = true;
    add.targets[0].source = add.targets[0].destination = D3d11Blend::One;
    add.targets[0].sourceAlpha = add.targets[0].destinationAlpha = D3d11Blend::One;

    sampler_.reset();
    block_.reset();
    rasterizer_.reset();
    write_.reset();
    add_.reset();
    if (failed(device.createSamplerState(sampler, sampler_)) || failed(device.createBuffer(block, nullptr, block_)) ||
        failed(device.createRasterizerState(rasterizer, rasterizer_)) ||
        failed(device.createBlendState(write, write_)) || failed(device.createBlendState(add, add_)))
        return refused();
    ready_ = true;
    return true;
}

bool D3D11SunShow::drawPostPass(D3d11Context& context, D3d11Shader& pixelShader, const SunShowPlane& into,
                                D3d11ShaderResourceView* const (&views)[4], uint32_t sourceWidth, uint32_t sourceHeight,
                                bool add, PostConstants& block)
{
    D3d11RenderTargetView* targets[1] = {into.target};
    context.setRenderTargets(1, targets, nullptr);
    const D3d11Viewport viewport{float(into.x), float(into.y), float(into.width), float(into.height), 0.0f, 1.0f};
    const D3d11Rect scissor{into.x, into.y, into.x + int32_t(into.width), into.y + int32_t(into.height)};
    context.setViewports(1, &viewport);
    context.setScissorRects(1, &scissor);
    block.texel = {1.0f / float(std::max(sourceWidth, 1u)), 1.0f / float(std::max(sourceHeight, 1u)), float(into.width),
                   float(into.height)};
    D3d11Mapped mapped;
    if (failed(context.map(*block_, 0, D3d11MapKind::WriteDiscard, mapped)))
        return false;
    std::memcpy(mapped.data, &block, sizeof block);
    context.unmap(*block_, 0);
    context.setShader(ShaderStage::Pixel, &pixelShader);
    context.setShaderResources(ShaderStage::Pixel, 0, 4, views);
    context.setBlendState(add ? add_.get() : write_.get(), nullptr, 0xFFFFFFFF);
    context.draw(3, 0);
    D3d11ShaderResourceView* none[4] = {};
    context.setShaderResources(ShaderStage::Pixel, 0, 4, none);
    context.setRenderTargets(0, nullptr, nullptr);
    return true;
}

void D3D11SunShow::bindPost(D3d11Context& context, D3d11Buffer* atmosphere)
{
    context.setConstantBuffers(ShaderStage::Pixel, 3, 1, &atmosphere);
    context.setInputLayout(nullptr);
    context.setTopology(D3d11Topology::TriangleList);
    context.setShader(ShaderStage::Vertex, vertexProgram_.get());
    D3d11Buffer* post = block_.get();
    context.setConstantBuffers(ShaderStage::Vertex, 0, 1, &post);
    context.setConstantBuffers(ShaderStage::Pixel, 0, 1, &post);
    D3d11SamplerState* samplers[2] = {sampler_.get(), sampler_.get()};
    context.setSamplers(ShaderStage::Pixel, 0, 2, samplers);
    context.setDepthStencilState(nullptr, 0);
    context.setRasterizerState(rasterizer_.get());
}

namespace {

bool whole(const SunShowPlane& plane)
{
    return plane.target && plane.view && plane.width != 0 && plane.height != 0;
}

bool whole(const SunShowPlanes& planes)
{
    return whole(planes.shafts) &&
           std::all_of(planes.bloom.begin(), planes.bloom.end(), [](const SunShowPlane& p) { return whole(p); });
}

} // namespace

bool D3D11SunShow::draw(D3d11Context& context, const SunShowStages& stages, PostConstants block,
                        const SunShowSources& sources, const SunShowPlanes& planes, GpuTiming* timing)
{
    if (!ready_ || !sources.source || !sources.mask || !sources.atmosphere || !whole(planes))
        return false;
    const D3D11StateSnapshot snapshot(context);
    bindPost(context, sources.atmosphere);

    block.origin[0] = block.origin[1] = 0.0f;
    const auto pass = [&](D3d11Shader& shader, const SunShowPlane& into, D3d11ShaderResourceView* from,
                          D3d11ShaderResourceView* layer, uint32_t fromWidth, uint32_t fromHeight, bool add) {
        D3d11ShaderResourceView* const views[4] = {from, nullptr, layer, nullptr};
        return drawPostPass(context, shader, into, views, fromWidth, fromHeight, add, block);
    };
    const auto span = [timing](GpuTiming::Span which, bool begin) {
        if (timing && begin)
            timing->beginSpan(which);
        else if (timing)
            timing->endSpan(which);
    };
    bool drawn = true;
    span(GpuTiming::Span::Shafts, true);
    if (stages.shafts) {
        drawn = pass(*shaft_, planes.shafts, sources.source, sources.mask, sources.width, sources.height, false);
        ++shaftPasses_;
    } else {
        context.clearRenderTargetView(*planes.shafts.target, kCleared);
    }
    span(GpuTiming::Span::Shafts, false);
    span(GpuTiming::Span::SunChain, true);
    const auto& levels = planes.bloom;
    if (stages.chain) {
        drawn = drawn && pass(*bright_, levels[0], sources.source, sources.mask, sources.width, sources.height, false);
        for (size_t i = 1; i < levels.size() && drawn; ++i)
            drawn = pass(*down_, levels[i], levels[i - 1].view, nullptr, levels[i - 1].width, levels[i - 1].height,
                         false);
        for (size_t i = levels.size() - 1; i >= 1 && drawn; --i)
            drawn = pass(*up_, levels[i - 1], levels[i].view, nullptr, levels[i].width, levels[i].height, true);
    } else {
        context.clearRenderTargetView(*levels[0].target, kCleared);
    }
    span(GpuTiming::Span::SunChain, false);
    return drawn;
}

bool D3D11SunShow::composite(D3d11Context& context, D3d11RenderTargetView& target, int32_t x, int32_t y, uint32_t width,
                             uint32_t height, const PostConstants& block, const AtmoConstants& atmosphere,
                             const SunShowSources& sources, const SunShowPlanes& planes)
{
    // The program that takes the frame's choices as given: a device that runs each branch of
    // a program under a mask would do the work of all of them at every pixel of the window.
    D3d11Shader* chosen = find(compositeProgram(block, atmosphere));
    if (!ready_ || !chosen || !sources.source || !sources.mask || !sources.atmosphere || !whole(planes))
        return false;
    const D3D11StateSnapshot snapshot(context);
    bindPost(context, sources.atmosphere);
    PostConstants own = block;
    own.origin[0] = float(x);
    own.origin[1] = float(y);
    const SunShowPlane into{&target, nullptr, width, height, x, y};
    D3d11ShaderResourceView* const views[4] = {sources.source, planes.bloom[0].view, sources.mask, planes.shafts.view};
    D3d11ShaderResourceView* hud = sources.source;
    context.setShaderResources(ShaderStage::Pixel, kHudDisplaySlot, 1, &hud);
    const bool drawn = drawPostPass(context, *chosen, into, views, sources.width, sources.height, false, own);
    D3d11ShaderResourceView* none = nullptr;
    context.setShaderResources(ShaderStage::Pixel, kHudDisplaySlot, 1, &none);
    return drawn;
}

std::string D3D11SunShowState::reportLines(const RendererOptions& options, const D3D11LayerPlanes& layers,
                                           const SunShowStages& stages) const
{
    const D3D11LayerPlanes::Made& made = layers.made();
    const std::string& note = !layers.status().empty() ? layers.status() : error;
    return sunShowLines(options, {made.bloom[0].width, made.bloom[0].height, uint32_t(made.bloom.size()), composited,
                                  skipped, passes.shaftPasses(), note, stages});
}

} // namespace qv
