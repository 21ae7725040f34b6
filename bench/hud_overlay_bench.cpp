// The recreated race HUD drawn over a 1280 x 960 picture by the Direct3D 11 overlay through
// the Vulkan executor on lavapipe, 4x multisampled, each frame submitted and waited for: the
// same HUD every frame (the planes hold every area, only the composite runs), the lap time
// changing every frame (one area drawn again, as in a race), and every readout changing (every
// area drawn, as every frame was before the planes kept what they held). The counters are a
// frame's microseconds and the draws recorded in it; compare the rows as ratios in one run.
#include "lavapipe_device.h"

#include "core/demo_title.h"
#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "render/hud/d3d11_hud_renderer.h"
#include "render/hud/hud_geometry_builder.h"
#include "render/hud/hud_shape_cache.h"
#include "render/shaders/shader_log.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace gfx = qv::plat::gfx;

constexpr uint32_t kWidth = 1280, kHeight = 960;

// The demo race's HUD of one state, in the picture's pixels.
bool raceHud(qv::DemoTitle& title, uint32_t frame, bool everyReadout, qv::HudShapeCache& cache, qv::HudMesh& mesh)
{
    qv::HudState state;
    state.lap = uint8_t(everyReadout ? 1 + frame % 9 : 2);
    state.lapTimes[0] = int32_t(10 * frame);
    state.bestTime = 18360;
    state.speed = uint16_t(everyReadout ? frame % 128 : 30);
    state.elements = 3;
    const std::vector<uint8_t> bytes = qv::hudStateBytes(state);
    const float scale = float(kHeight) / 240.0f;
    qv::HudCanvas canvas(float(kWidth) / scale, 1.0f, 0.0f, 0.0f, scale);
    qv::HudDraw draw;
    draw.state = bytes.data();
    draw.stateSize = bytes.size();
    if (!title.hudNumbers(draw, canvas))
        return false;
    qv::buildHudGeometry(canvas.shapeList(), 0.0f, 0.0f, scale, mesh, &cache);
    mesh.canvasX1 = int32_t(kWidth);
    mesh.canvasY1 = int32_t(kHeight);
    return true;
}

// Arg: 0 the same HUD, 1 the lap time changing, 2 every readout changing.
void BM_D3D11HudOverlay(benchmark::State& state)
{
    qv::bench::LavapipeDevice lavapipe;
    std::string reason;
    if (!lavapipe.open(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_hud_overlay_bench";
    const qv::ShaderLogHandle shaders{&folder, std::make_shared<qv::ShaderLog>()};
    qv::D3D11HudRenderer hud;
    if (!hud.createOverlay(*lavapipe.device, shaders, reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    gfx::D3d11Texture2DDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.bindFlags = gfx::kBindRenderTarget | gfx::kBindShaderResource;
    gfx::Ref<gfx::D3d11Texture2D> picture;
    gfx::Ref<gfx::D3d11RenderTargetView> target;
    if (gfx::failed(lavapipe.device->createTexture2D(desc, nullptr, picture)) ||
        gfx::failed(lavapipe.device->createRenderTargetView(*picture, nullptr, target))) {
        state.SkipWithError("no picture");
        return;
    }
    qv::DemoTitle title;
    qv::HudShapeCache cache;
    qv::HudMesh mesh;
    const int64_t kind = state.range(0);
    uint32_t frame = 0;
    double micros = 0.0;
    uint64_t draws = 0;
    for (auto _ : state) {
        ++frame;
        if (!raceHud(title, kind == 0 ? 1 : frame, kind == 2, cache, mesh)) {
            state.SkipWithError("the race HUD did not draw");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        hud.draw(*lavapipe.context, mesh, *target, kWidth, kHeight, 4, 0.0f);
        if (!lavapipe.executor->finish(reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        draws += lavapipe.context->takeRecords().size();
    }
    const double frames = double(state.iterations());
    state.counters["us_a_frame"] = micros / frames;
    state.counters["draws_a_frame"] = double(draws) / frames;
}
BENCHMARK(BM_D3D11HudOverlay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
