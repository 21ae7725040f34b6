// Draws of the software Direct3D 11 device run through the Vulkan executor on lavapipe: a
// small quad a draw, its colour in a constant block rewritten (a discarding map) before each,
// into a 256 × 256 target, the work submitted and waited for every 256 draws as a frame's
// present would. The "draws" counter is draws executed a second.
#include "lavapipe_device.h"

#include "platform/gfx/d3d11_executor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace gfx = qv::plat::gfx;

constexpr const char* kQuad = R"(
cbuffer Quad : register(b0) {
    float4 colour;
    float4 place; // x, y of the quad's corner in clip space
};

float4 vsQuad(uint id : SV_VertexID) : SV_Position
{
    const float2 corner = float2(id & 1, id >> 1) * 0.125;
    return float4(place.xy + corner, 0.5, 1.0);
}

float4 psQuad() : SV_Target
{
    return colour;
}
)";

void BM_ExecutedDraws(benchmark::State& state)
{
    qv::bench::LavapipeDevice lavapipe;
    std::string reason;
    if (!lavapipe.open(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    gfx::VulkanExecutor* executor = lavapipe.executor.get();
    const gfx::Ref<gfx::D3d11Device>& device = lavapipe.device;
    const gfx::Ref<gfx::D3d11Context>& context = lavapipe.context;
    {
        gfx::D3d11ExecutorScope scope(*device, *executor);
        const auto vs = lavapipe.shader(kQuad, gfx::ShaderStage::Vertex, "vsQuad", "vs_5_0");
        const auto ps = lavapipe.shader(kQuad, gfx::ShaderStage::Pixel, "psQuad", "ps_5_0");
        gfx::D3d11Texture2DDesc desc;
        desc.width = desc.height = 256;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.bindFlags = gfx::kBindRenderTarget;
        gfx::Ref<gfx::D3d11Texture2D> target;
        gfx::Ref<gfx::D3d11RenderTargetView> view;
        gfx::Ref<gfx::D3d11Buffer> block;
        if (!vs || !ps || gfx::failed(device->createTexture2D(desc, nullptr, target)) ||
            gfx::failed(device->createRenderTargetView(*target, nullptr, view)) ||
            gfx::failed(device->createBuffer(
                {32, gfx::D3d11Usage::Dynamic, gfx::kBindConstantBuffer, gfx::kCpuWrite, 0, 0}, nullptr, block))) {
            state.SkipWithError("the scene could not be made");
            return;
        }
        context->setShader(gfx::ShaderStage::Vertex, vs.get());
        context->setShader(gfx::ShaderStage::Pixel, ps.get());
        context->setConstantBuffers(gfx::ShaderStage::Vertex, 0, 1, std::array{block.get()}.data());
        context->setConstantBuffers(gfx::ShaderStage::Pixel, 0, 1, std::array{block.get()}.data());
        context->setTopology(gfx::D3d11Topology::TriangleStrip);
        context->setRenderTargets(1, std::array{view.get()}.data(), nullptr);
        const gfx::D3d11Viewport viewport{0, 0, 256, 256, 0, 1};
        context->setViewports(1, &viewport);
        uint64_t draws = 0;
        for (auto _ : state) {
            gfx::D3d11Mapped mapped;
            if (gfx::failed(context->map(*block, 0, gfx::D3d11MapKind::WriteDiscard, mapped)))
                break;
            const float values[8] = {
                float(draws & 255) / 255.0f,          0.5f, 0.25f, 1.0f, float(draws % 16) / 8.0f - 1.0f,
                float(draws / 16 % 16) / 8.0f - 1.0f, 0,    0};
            std::memcpy(mapped.data, values, sizeof values);
            context->unmap(*block, 0);
            context->draw(4, 0);
            // A frame's end: the work waited for, the device's records of it handed over.
            if (++draws % 256 == 0) {
                if (!executor->finish(reason))
                    break;
                context->takeRecords();
            }
        }
        static_cast<void>(executor->finish(reason));
        state.counters["draws"] = benchmark::Counter(double(executor->executed()), benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_ExecutedDraws)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
