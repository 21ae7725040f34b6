#include "render/d3d11/device/d3d11_presentation_check.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_deferred.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/device/float4_texture.h"
#include "render/reports/film_curve.h"
#include "render/sun/sun_show.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/colour_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

using Texels = std::array<std::array<float, 4>, 4>;

constexpr uint32_t kProbeBytes = 64; // four texels of four floats
constexpr uint32_t kHudSlot = 49;
constexpr float kExact = 0.000001f;
constexpr float kFilmTolerance = 0.003f;
// The composite dithers by at most half a step of 1/255.
constexpr float kToneTolerance = 0.0021f;

constexpr Texels kSource = {{{10, 10, 10, 1}, {0.1f, 0.2f, 0.3f, 1}, {10, 10, 10, 1}, {1.0f, 0.4f, 0.1f, 1}}};
constexpr Texels kMask = {{{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}}};
constexpr std::array<float, 3> kHud = {0.2f, 0.4f, 0.6f};
constexpr std::array<std::array<float, 3>, 4> kPainted = {
    {{0.0f, 0.0f, 0.0f}, {0.35f, 0.40f, 0.45f}, {0.80f, 0.45f, 0.20f}, {0.02f, 0.97f, 0.97f}}};

Ref<D3d11ShaderResourceView> makeInput(D3d11Device& device, const Texels& texels)
{
    std::array<float, 16> data;
    std::memcpy(data.data(), texels.data(), kProbeBytes);
    Ref<D3d11ShaderResourceView> view;
    if (!makeFloat4Texture(device, data, view))
        return {};
    return view;
}

template <class Block>
Ref<D3d11Buffer> makeBlock(D3d11Device& device, const Block& block)
{
    D3d11BufferDesc desc;
    desc.byteWidth = sizeof(Block);
    desc.usage = D3d11Usage::Immutable;
    desc.bindFlags = kBindConstantBuffer;
    D3d11InitialData initial{&block, sizeof(Block), sizeof(Block)};
    Ref<D3d11Buffer> buffer;
    if (failed(device.createBuffer(desc, &initial, buffer)))
        return {};
    return buffer;
}

bool near(float value, float expected, float tolerance)
{
    return std::fabs(value - expected) <= tolerance;
}

// Failures of the HUD's three channels in texel 0.
int hudFailures(const ProbeTexels& probe)
{
    int failures = 0;
    for (size_t c = 0; c < 3; ++c)
        failures += near(probe[0][c], kHud[c], kExact) ? 0 : 1;
    return failures;
}

std::array<float, 3> colourOf(const std::array<float, 4>& texel)
{
    return {texel[0], texel[1], texel[2]};
}

// The composite's own sums under curve 0: the HUD, the exposure's response, the world's
// tone map and the sun's visibility.
int compositeFailures(const ProbeTexels& d1, const ProbeTexels& d2, const ProbeTexels& d3, const ProbeTexels& d4)
{
    int failures = 0;
    for (size_t c = 0; c < 3; ++c)
        failures += near(d1[0][c], kHud[c], kExact) && near(d2[0][c], kHud[c], kExact) ? 0 : 1;
    for (size_t p = 1; p < 4; ++p)
        for (size_t c = 0; c < 3; ++c) {
            const float a = d1[p][c];
            const float b = d2[p][c];
            failures += !std::isfinite(a) || a > b || (p == 1 && !(a < b)) ? 1 : 0;
        }
    AtmoParams params;
    params.radianceExposure = 1.0f;
    params.gamma = 2.2f;
    const AtmoModel model(params);
    for (size_t p = 1; p < 4; ++p) {
        const Rgb light{kSource[p][0], kSource[p][1], kSource[p][2]};
        Rgb ex = model.displayLevels(light);
        for (float& v : ex)
            v /= 255.0f;
        const float white = std::max({ex[0], ex[1], ex[2], 0.0f});
        const float m = std::max({light[0], light[1], light[2], 0.0f});
        const float w = std::clamp((m - 1.0f) / (m + 4.0f), 0.0f, 1.0f);
        for (size_t c = 0; c < 3; ++c)
            failures += near(d1[p][c], ex[c] + (white - ex[c]) * w, kToneTolerance) ? 0 : 1;
    }
    for (size_t p = 0; p < 4; ++p)
        failures += near(d3[p][0], 1.0f, kExact) && near(d4[p][0], 0.0f, kExact) ? 0 : 1;
    return failures;
}

// Failures of pixels 1 to 3 against the CPU's curve of the texels drawn.
int curveFailures(const ProbeTexels& probe, const Texels& drawn, int curve)
{
    int failures = 0;
    for (size_t p = 1; p < 4; ++p) {
        const std::array<float, 3> expected = filmCurve(curve, colourOf(drawn[p]));
        for (size_t c = 0; c < 3; ++c) {
            const float v = probe[p][c];
            failures += std::isfinite(v) && near(v, expected[c], kFilmTolerance) ? 0 : 1;
        }
    }
    return failures;
}

} // namespace

bool drawCompositeProbe(const CompositeProbeSet& set, float exposure, float debugView, float sunX, int curve,
                        ProbeTexels& out)
{
    PostConstants post;
    post.disp = {0.0f, 0.0f, 1024.0f, 512.0f};
    post.sun = {sunX, 0.5f, 0.0f, 1.0f};
    post.sunCol = {1.0f, 1.0f, 1.0f, 0.0f};
    post.tune2 = {0.0f, 1.0f, 0.0f, 0.0f};
    post.dbg = {debugView, 0.0f, 0.0f, 0.0f};
    AtmoConstants atmo;
    atmo.atmoSun[3] = exposure;
    atmo.atmoMisc[1] = 2.2f;
    atmo.atmoTransport[3] = 1.0f;
    atmo.atmoGrade = {1.0f, 1.0f, 1.0f, 0.0f};
    atmo.atmoCamera[0] = float(curve);
    const Ref<D3d11Buffer> atmoBlock = makeBlock(*set.device, atmo);
    const Ref<D3d11Buffer> postBlock = makeBlock(*set.device, post);
    Ref<D3d11DeferredContext> deferred;
    if (!atmoBlock || !postBlock || failed(set.device->createDeferredContext(deferred)))
        return false;

    deferred->clearState();
    D3d11RenderTargetView* target = set.targetView.get();
    deferred->setRenderTargets(1, &target, nullptr);
    const D3d11Viewport viewport{0.0f, 0.0f, 4.0f, 1.0f, 0.0f, 1.0f};
    deferred->setViewports(1, &viewport);
    deferred->setTopology(D3d11Topology::TriangleList);
    deferred->setShader(ShaderStage::Vertex, set.vertex);
    deferred->setShader(ShaderStage::Pixel, set.pixel);
    D3d11Buffer* post0 = postBlock.get();
    D3d11Buffer* atmo3 = atmoBlock.get();
    deferred->setConstantBuffers(ShaderStage::Pixel, 0, 1, &post0);
    deferred->setConstantBuffers(ShaderStage::Pixel, 3, 1, &atmo3);
    D3d11ShaderResourceView* const inputs[4] = {set.source.get(), set.zero.get(), set.mask.get(), set.zero.get()};
    deferred->setShaderResources(ShaderStage::Pixel, 0, 4, inputs);
    D3d11ShaderResourceView* hud = set.hud.get();
    deferred->setShaderResources(ShaderStage::Pixel, kHudSlot, 1, &hud);
    D3d11SamplerState* const samplers[2] = {set.sampler.get(), set.sampler.get()};
    deferred->setSamplers(ShaderStage::Pixel, 0, 2, samplers);
    deferred->draw(3, 0);
    deferred->setRenderTargets(0, nullptr, nullptr);
    deferred->copyResource(*set.staging, *set.target);
    Ref<D3d11CommandList> list;
    if (failed(deferred->finishCommandList(list)))
        return false;

    set.context->executeCommandList(*list, true);
    D3d11Mapped mapped;
    if (failed(set.context->map(*set.staging, 0, D3d11MapKind::Read, mapped)))
        return false;
    std::memcpy(out.data(), mapped.data, kProbeBytes);
    set.context->unmap(*set.staging, 0);
    return true;
}

std::string presentationSelfTest(D3d11Device& device, D3d11Context& context, D3d11Shader* vertex, D3d11Shader* pixel)
{
    CompositeProbeSet set;
    set.device = &device;
    set.context = &context;
    set.vertex = vertex;
    set.pixel = pixel;
    Ref<D3d11DeferredContext> deferred;
    if (!vertex || !pixel || failed(device.createDeferredContext(deferred)))
        return "presentation: FAIL (context/shader)\n";
    deferred.reset();

    Texels hudTexels;
    for (auto& texel : hudTexels)
        texel = {kHud[0], kHud[1], kHud[2], 1.0f};
    set.source = makeInput(device, kSource);
    set.zero = makeInput(device, Texels{});
    set.mask = makeInput(device, kMask);
    set.hud = makeInput(device, hudTexels);
    if (!set.source || !set.zero || !set.mask || !set.hud)
        return "presentation: FAIL (inputs)\n";

    D3d11Texture2DDesc desc;
    desc.width = 4;
    desc.height = 1;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.bindFlags = kBindRenderTarget;
    if (failed(device.createTexture2D(desc, nullptr, set.target)) ||
        failed(device.createRenderTargetView(*set.target, nullptr, set.targetView)))
        return "presentation: FAIL (target)\n";
    desc.usage = D3d11Usage::Staging;
    desc.bindFlags = 0;
    desc.cpuAccess = kCpuRead;
    if (failed(device.createTexture2D(desc, nullptr, set.staging)))
        return "presentation: FAIL (readback)\n";
    D3d11SamplerDesc sampler;
    sampler.filter = D3d11Filter::Point;
    if (failed(device.createSamplerState(sampler, set.sampler)))
        return "presentation: FAIL (sampler)\n";

    ProbeTexels d1, d2, d3, d4;
    if (!drawCompositeProbe(set, 1.0f, 0.0f, 0.625f, 0, d1) || !drawCompositeProbe(set, 4.0f, 0.0f, 0.625f, 0, d2) ||
        !drawCompositeProbe(set, 1.0f, 4.0f, 0.625f, 0, d3) || !drawCompositeProbe(set, 1.0f, 4.0f, 0.375f, 0, d4))
        return "presentation: FAIL (draw/readback)\n";
    const int composite = compositeFailures(d1, d2, d3, d4);

    int film = 0;
    for (int curve = 1; curve <= 3; ++curve) {
        ProbeTexels probe;
        if (!drawCompositeProbe(set, 1.0f, 0.0f, 0.625f, curve, probe))
            return "presentation: FAIL (film draw/readback)\n";
        film += hudFailures(probe) + curveFailures(probe, kSource, curve);
    }

    // Painted texels: the linear texel each curve maps onto a display colour, drawn through
    // the curve again.
    const Ref<D3d11ShaderResourceView> source = set.source;
    for (int curve = 1; curve <= 3; ++curve) {
        Texels painted;
        std::array<bool, 4> exact{};
        for (size_t p = 0; p < 4; ++p) {
            Rgb linear{};
            exact[p] = colourTransfer(curve, Rgb{kPainted[p][0], kPainted[p][1], kPainted[p][2]}, linear);
            painted[p] = {linear[0], linear[1], linear[2], 1.0f};
        }
        set.source = makeInput(device, painted);
        ProbeTexels probe;
        if (!set.source || !drawCompositeProbe(set, 1.0f, 0.0f, 0.625f, curve, probe))
            return "presentation: FAIL (film texel draw/readback)\n";
        for (size_t p = 1; p < 4; ++p) {
            const std::array<float, 3> expected = exact[p] ? kPainted[p] : filmCurve(curve, colourOf(painted[p]));
            for (size_t c = 0; c < 3; ++c)
                film += near(probe[p][c], expected[c], kFilmTolerance) ? 0 : 1;
        }
        film += exact[1] ? 0 : 1;
    }
    set.source = source;

    const int failures = composite + film;
    return std::string("presentation: ") + (failures == 0 ? "PASS" : "FAIL") +
           "; actual GPU composite: HUD independent of exposure and curve, finite world tone map, exposure response, "
           "visible/occluded sun, the three film curves against the CPU and painted texels through each and back; "
           "failures " +
           std::to_string(failures) + " (" + std::to_string(film) + " in the film curves)\n";
}

} // namespace qv
