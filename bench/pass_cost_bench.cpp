// What a render pass costs on lavapipe beside its draws, at the race's picture (320 × 240) and
// the bench frame's (1280 × 960). Each iteration runs four frames of the software Direct3D 11
// device through the Vulkan executor, each submitted and waited for: 64 small quads in one
// pass; the same quads each in a pass of its own, the two targets taking turns; the same, each
// pass reading the target the one before drew (a barrier between them); and 64 clears of the
// whole target. The counters are a frame's microseconds and, from them, a pass's and a
// clear's own: the fixed cost that joining, skipping or leaving a pass uncleared saves.
#include "lavapipe_device.h"

#include "platform/gfx/d3d11_executor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace gfx = qv::plat::gfx;

constexpr const char* kQuad = R"(
cbuffer Quad : register(b0) {
    float4 colour;
};
Texture2D<float4> before : register(t0);

float4 vsQuad(uint id : SV_VertexID) : SV_Position
{
    const float2 corner = float2(id & 1, id >> 1) * 0.125;
    return float4(corner - 0.0625, 0.5, 1.0);
}

float4 psQuad(float4 at : SV_Position) : SV_Target
{
    return colour + 0.5 * before.Load(int3(int2(at.xy), 0));
}
)";

constexpr uint32_t kPasses = 64;

struct Target {
    gfx::Ref<gfx::D3d11Texture2D> texture;
    gfx::Ref<gfx::D3d11RenderTargetView> view;
    gfx::Ref<gfx::D3d11ShaderResourceView> read;
};

bool makeTarget(gfx::D3d11Device& device, uint32_t width, uint32_t height, Target& out)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
    return !gfx::failed(device.createTexture2D(desc, nullptr, out.texture)) &&
           !gfx::failed(device.createRenderTargetView(*out.texture, nullptr, out.view)) &&
           !gfx::failed(device.createShaderResourceView(*out.texture, nullptr, out.read));
}

void BM_LavapipePassCost(benchmark::State& state)
{
    qv::bench::LavapipeDevice lavapipe;
    std::string reason;
    if (!lavapipe.open(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const uint32_t width = uint32_t(state.range(0));
    const uint32_t height = width * 3 / 4;
    gfx::VulkanExecutor* executor = lavapipe.executor.get();
    const gfx::Ref<gfx::D3d11Device>& device = lavapipe.device;
    const gfx::Ref<gfx::D3d11Context>& context = lavapipe.context;
    gfx::D3d11ExecutorScope scope(*device, *executor);
    const auto vs = lavapipe.shader(kQuad, gfx::ShaderStage::Vertex, "vsQuad", "vs_5_0");
    const auto ps = lavapipe.shader(kQuad, gfx::ShaderStage::Pixel, "psQuad", "ps_5_0");
    std::array<Target, 3> targets; // two taking turns, and one only ever read
    gfx::Ref<gfx::D3d11Buffer> block;
    for (Target& target : targets)
        if (!makeTarget(*device, width, height, target)) {
            state.SkipWithError("a target could not be made");
            return;
        }
    if (!vs || !ps ||
        gfx::failed(device->createBuffer({16, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0},
                                         nullptr, block))) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    context->setShader(gfx::ShaderStage::Vertex, vs.get());
    context->setShader(gfx::ShaderStage::Pixel, ps.get());
    context->setConstantBuffers(gfx::ShaderStage::Pixel, 0, 1, std::array{block.get()}.data());
    context->setTopology(gfx::D3d11Topology::TriangleStrip);
    const gfx::D3d11Viewport viewport{0, 0, float(width), float(height), 0, 1};
    context->setViewports(1, &viewport);
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};

    const auto into = [&](Target& target, Target& read) {
        context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1,
                                    std::array<gfx::D3d11ShaderResourceView*, 1>{}.data());
        context->setRenderTargets(1, std::array{target.view.get()}.data(), nullptr);
        context->setShaderResources(gfx::ShaderStage::Pixel, 0, 1, std::array{read.read.get()}.data());
    };
    const auto quad = [&](uint32_t i) {
        gfx::D3d11Mapped mapped;
        if (gfx::failed(context->map(*block, 0, gfx::D3d11MapKind::WriteDiscard, mapped)))
            return false;
        const float colour[4] = {float(i) / float(kPasses), 0.5f, 0.25f, 1.0f};
        std::memcpy(mapped.data, colour, sizeof colour);
        context->unmap(*block, 0);
        context->draw(4, 0);
        return true;
    };
    // A frame: its commands recorded by the step, then submitted and waited for.
    bool ok = true;
    const auto frame = [&](auto&& step) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < kPasses && ok; ++i)
            ok = step(i);
        ok = ok && executor->finish(reason);
        context->takeRecords();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    double onePass = 0, ownPasses = 0, chained = 0, clears = 0;
    for (auto _ : state) {
        into(targets[0], targets[2]);
        onePass += frame([&](uint32_t i) { return quad(i); });
        ownPasses += frame([&](uint32_t i) {
            into(targets[i & 1], targets[2]);
            return quad(i);
        });
        chained += frame([&](uint32_t i) {
            into(targets[i & 1], targets[(i + 1) & 1]);
            return quad(i);
        });
        clears += frame([&](uint32_t i) {
            context->clearRenderTargetView(*targets[i & 1].view, grey);
            return true;
        });
        if (!ok) {
            state.SkipWithError(reason.c_str());
            return;
        }
    }
    const double frames = double(state.iterations());
    state.counters["one_pass_us"] = onePass / frames;
    state.counters["own_passes_us"] = ownPasses / frames;
    state.counters["chained_us"] = chained / frames;
    state.counters["pass_us"] = (ownPasses - onePass) / frames / (kPasses - 1);
    state.counters["chained_pass_us"] = (chained - onePass) / frames / (kPasses - 1);
    state.counters["clear_us"] = clears / frames / kPasses;
}
BENCHMARK(BM_LavapipePassCost)->ArgName("width")->Arg(320)->Arg(1280)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
