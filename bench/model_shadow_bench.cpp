// A self-shadow slice drawn again each frame by the Direct3D 11 model pass through the Vulkan
// executor on lavapipe: one square across two thirds of its slice's side, as the race's car is
// in its own, moved a little each frame so that its slice is not kept, in a 64 × 64
// picture. Each frame is drawn once with its slice cleared around the square's reach (by a
// draw of the far depth) and once with the floor asked, which clears the slice whole, and
// waited for: `reach_ms` and `whole_ms` are their times on the clock a frame, and
// `whole_vs_reach` the one over the other (above 1: the clear of the reach is the cheaper);
// the floor's own draws (its 512-texel map and the 64-pixel picture's floor) fall in `whole_ms`.
#include "lavapipe_device.h"
#include "render/d3d11/model/frame_down_z.h"

#include "platform/gfx/d3d11_executor.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/shadow_slice_reach.h"
#include "render/shaders/shader_log.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace gfx = qv::plat::gfx;

constexpr uint32_t kSide = 64;

// A square of half-size `half` at distance z facing the camera, on node 0.
std::vector<uint8_t> facingSquare(float half, float z)
{
    std::vector<uint8_t> bytes(4 * qv::ModelAssetView::vertexBytes, 0);
    const float corners[4][3] = {{-half, -half, z}, {half, -half, z}, {-half, half, z}, {half, half, z}};
    const int16_t towardCamera[2] = {32767, 32767};
    const uint32_t white = 0xFFFFFFFFu, noTangent = 0x40000000u;
    for (size_t v = 0; v < 4; ++v) {
        uint8_t* at = &bytes[v * qv::ModelAssetView::vertexBytes];
        std::memcpy(at, corners[v], 12);
        std::memcpy(at + 12, towardCamera, 4);
        std::memcpy(at + 36, &white, 4);
        std::memcpy(at + 44, &noTangent, 4);
    }
    return bytes;
}

gfx::Ref<gfx::D3d11Buffer> immutable(gfx::D3d11Device& device, const void* data, uint32_t bytes, uint32_t bind)
{
    const gfx::D3d11BufferDesc desc{bytes, gfx::D3d11Usage::Immutable, bind, 0, 0, 0};
    const gfx::D3d11InitialData initial{data, 0, 0};
    gfx::Ref<gfx::D3d11Buffer> out;
    static_cast<void>(device.createBuffer(desc, &initial, out));
    return out;
}

gfx::Ref<gfx::D3d11Texture2D> texture(gfx::D3d11Device& device, gfx::Format format, uint32_t bind)
{
    gfx::D3d11Texture2DDesc desc;
    desc.width = desc.height = kSide;
    desc.format = format;
    desc.bindFlags = bind;
    gfx::Ref<gfx::D3d11Texture2D> out;
    static_cast<void>(device.createTexture2D(desc, nullptr, out));
    return out;
}

void BM_D3D11SelfShadowSlice(benchmark::State& state)
{
    qv::bench::LavapipeDevice lavapipe;
    std::string reason;
    if (!lavapipe.open(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const gfx::Ref<gfx::D3d11Device>& device = lavapipe.device;
    const gfx::Ref<gfx::D3d11Context>& context = lavapipe.context;
    const std::filesystem::path cache = std::filesystem::temp_directory_path() /
                                        ("qv_bench_model_shadow_" + std::to_string(::getpid()));
    {
        gfx::D3d11ExecutorScope scope(*device, *lavapipe.executor);
        qv::D3D11ModelPass pass;
        pass.shaders = qv::ShaderLogHandle{&cache, std::make_shared<qv::ShaderLog>()};

        const auto picture = texture(*device, DXGI_FORMAT_R8G8B8A8_UNORM, gfx::kBindRenderTarget);
        const auto depth = texture(*device, DXGI_FORMAT_R32_TYPELESS, gfx::kBindDepthStencil);
        gfx::Ref<gfx::D3d11RenderTargetView> colourView;
        gfx::Ref<gfx::D3d11DepthStencilView> depthView;
        gfx::D3d11ViewDesc dsv;
        dsv.format = DXGI_FORMAT_D32_FLOAT;
        dsv.dimension = gfx::D3d11ViewDimension::Texture2D;
        if (!picture || !depth || gfx::failed(device->createRenderTargetView(*picture, nullptr, colourView)) ||
            gfx::failed(device->createDepthStencilView(*depth, &dsv, depthView))) {
            state.SkipWithError("the device gave no picture");
            return;
        }

        const std::vector<uint8_t> vertices = facingSquare(0.25f, 3.5f);
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        qv::D3D11ModelCopy copy;
        copy.vertices = immutable(*device, vertices.data(), uint32_t(vertices.size()), gfx::kBindVertexBuffer);
        copy.indices = immutable(*device, indices, sizeof indices, gfx::kBindIndexBuffer);
        copy.primitives = {{0, 6, 0, false}};
        qv::ModelAssetView asset;
        asset.vertices = vertices;
        asset.indices = indices;
        copy.nodeBoxes = qv::vertexBoxesByNode(asset);
        std::array<qv::Float4, 43> material{};
        material[0] = {0.5f, 0.5f, 0.5f, 1};
        material[2] = {0, 1, 1, 1};
        material[3] = {0, 0, 1, 0.5f};
        qv::D3D11MaterialViews views{};

        qv::ModelFrame block;
        qv::test::lookDownZ(block, kSide);
        block.mfTexel = {0, 0, 0, 1};
        const float n = float(1.0 / std::sqrt(1.25));
        block.mfSun = {-0.5f * n, 0, -n, 0};
        block.mfSunE = {1, 1, 1, 1};
        qv::D3D11ModelFrame frame;
        frame.viewport = {0, 0, float(kSide), float(kSide)};
        frame.scissor = {0, 0, int32_t(kSide), int32_t(kSide)};
        frame.colour = colourView.get();
        frame.picture = picture.get();
        frame.depth = depthView.get();
        frame.block = &block;
        std::vector<qv::D3D11PlacedModel> models(1);
        std::vector<qv::Float4> rows = {qv::Float4{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0},
                                        {0, 1, 0, 0},           {0, 0, 1, 0}, {1, 1, 1, 1}};
        frame.models = &models;

        // One frame: the square moved by `along`, drawn and its work waited for; its time on
        // the clock in milliseconds.
        const auto drawFrame = [&](float along, bool floor) {
            qv::D3D11PlacedModel& model = models[0];
            model = {};
            model.copy = &copy;
            rows[0][3] = along;
            model.nodeRows = rows;
            model.materials = std::span(&material, 1);
            model.materialViews = std::span(&views, 1);
            model.hasBounds = true;
            model.centre = {along, 0, 3.5};
            model.radius = 0.25 * std::sqrt(2.0);
            frame.floorAsked = floor;
            const auto started = std::chrono::steady_clock::now();
            pass.drawModels(device.get(), context.get(), frame);
            // A frame's end: the work waited for, the device's records of it handed over.
            std::string failure;
            static_cast<void>(lavapipe.executor->finish(failure));
            context->takeRecords();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        };
        // The programs compiled and the map made, before the frames are timed.
        drawFrame(0, false);
        drawFrame(0, true);
        if (!pass.worldStatus.drawn || pass.worldStatus.shadowDraws != 1) {
            state.SkipWithError(("the square's slice was not drawn: " + pass.worldStatus.reason).c_str());
            return;
        }
        double reachMs = 0, wholeMs = 0;
        uint64_t frames = 0;
        for (auto _ : state) {
            const float along = 0.001f * float(frames % 64 + 1);
            reachMs += drawFrame(along, false);
            wholeMs += drawFrame(-along, true);
            ++frames;
        }
        state.counters["reach_ms"] = reachMs / double(frames);
        state.counters["whole_ms"] = wholeMs / double(frames);
        state.counters["whole_vs_reach"] = reachMs > 0 ? wholeMs / reachMs : 0.0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);
}
BENCHMARK(BM_D3D11SelfShadowSlice)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
