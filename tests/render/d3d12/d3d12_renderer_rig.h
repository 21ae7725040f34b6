#pragma once
// A Direct3D 12 renderer over the software device for the tests: its programs cached in a
// folder of the suite's own (so that only the first start compiles them), the options the
// test sets, a fake host window, and the device's and factory's live-object tallies.

#include "platform/gfx/d3d12_entry.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"
#include "render/d3d12/d3d12_hub_probe.h"
#include "render/d3d12/d3d12_renderer.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/frame/console_batch.h"
#include "render/set_options.h"
#include "temp_folder.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/map_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

namespace gfx = plat::gfx;

class D3D12RendererRig : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cache = std::make_unique<TempFolder>("d3d12_renderer_cache"); }
    static void TearDownTestSuite() { cache.reset(); }

    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 320;
        window.clientHeight = 240;
    }

    std::unique_ptr<D3D12Renderer> make(std::map<std::string, std::string> values = {}, gfx::D3d12Config config = {},
                                        const RendererOptions& options = {}, const gfx::DxgiSetup& dxgi = {},
                                        TitleModule* title = nullptr)
    {
        deviceTally = config.tally;
        auto entry = std::make_unique<gfx::D3d12Entry>(dxgi, config);
        auto source = std::make_unique<SetOptions>();
        source->options = options;
        auto renderer = std::make_unique<D3D12Renderer>(std::make_unique<MapSettings>(std::move(values)),
                                                        std::move(source), title, std::move(entry), cache->root());
        // The forest's assets made small and at once.
        D3D12HubProbe::makeTrees(renderer->impl()) = smallTreeAssets;
        return renderer;
    }

    // Starts the renderer; gives what it printed, with the error after "error: " on failure.
    std::string start(D3D12Renderer& renderer, bool expectStarted = true)
    {
        std::string reason;
        ::testing::internal::CaptureStdout();
        const bool started = renderer.start(&window, reason);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(started, expectStarted) << reason;
        if (!started)
            printed += "error: " + reason;
        if (started && !factoryTally)
            factoryTally = D3D12HubProbe::maker(renderer.impl()).factory()->tally();
        return printed;
    }

    // A ground folder generated into `folder` put on the stage and, once the forest's assets
    // are made, uploaded: the stage then stands ready for the backend.
    static void putGroundWithForest(D3D12Renderer::Impl& impl, const std::string& folder)
    {
        TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
        std::string error;
        ASSERT_TRUE(putGeneratedGround(folder, stage, error)) << error;
        impl.checkStageReady();
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!D3D12HubProbe::terrain(impl).forest() && D3D12HubProbe::forestReason(impl).empty() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            impl.checkStageReady();
        }
        ASSERT_TRUE(D3D12HubProbe::terrain(impl).forest()) << D3D12HubProbe::forestReason(impl);
        impl.uploadGround();
        ASSERT_TRUE(D3D12HubProbe::terrain(impl).onDevice()) << D3D12HubProbe::groundUploadError(impl);
        impl.checkStageReady();
        ASSERT_TRUE(stage.backendReady) << stage.notReadyReason;
    }

    // The GPU probes taken while `draw` draws a frame, the timing's frame opened before and
    // closed after it as the frame hand-off does (probes on: `renderer info gputime probes on`).
    template <class Draw>
    static std::vector<std::string> probesOf(D3D12Renderer::Impl& impl, Draw draw)
    {
        if (!D3D12HubProbe::gpuClock(impl).working())
            D3D12HubProbe::gpuClock(impl).makeReady(D3D12HubProbe::gpu(impl));
        D3D12HubProbe::timing(impl).beginFrame();
        draw();
        const GpuTiming::Slot& slot = D3D12HubProbe::timing(impl).slot(D3D12HubProbe::timing(impl).currentSlot());
        std::vector<std::string> labels(slot.probeLabels.begin(), slot.probeLabels.begin() + slot.probeCount);
        D3D12HubProbe::timing(impl).endFrame();
        return labels;
    }

    // The depth plane cleared to the depth over columns left of skyFrom and to none (the
    // sky's) from there on, on the open list.
    static void fillDepthPlane(D3D12Renderer::Impl& impl, float depth, LONG skyFrom)
    {
        D3D12Gpu& gpu = D3D12HubProbe::gpu(impl);
        D3D12Texture& plane = D3D12HubProbe::planes(impl).depthPlane;
        gpu.transition(plane, d3d12_state::depthWrite);
        gpu.flushBarriers();
        gpu.openCommandList();
        const D3D12_RECT sky = {skyFrom, 0, 1024, 512};
        gpu.list()->ClearDepthStencilView(gpu.depthHandle(plane.depthViewSlot), D3D12_CLEAR_FLAG_DEPTH, depth, 0, 0,
                                          nullptr);
        gpu.list()->ClearDepthStencilView(gpu.depthHandle(plane.depthViewSlot), D3D12_CLEAR_FLAG_DEPTH, 0.0f, 0, 1,
                                          &sky);
    }

    // The console's frame the ground's pictures are drawn for: one ground batch, the display at
    // the origin width x height, the world's view over its first viewWidth columns.
    static void showGroundBatch(D3D12Renderer::Impl& impl, uint32_t width, uint32_t height, uint32_t viewWidth)
    {
        D3D12HubProbe::display(impl).x = D3D12HubProbe::display(impl).y = 0;
        D3D12HubProbe::display(impl).width = int32_t(width);
        D3D12HubProbe::display(impl).height = int32_t(height);
        ConsoleBatch ground;
        ground.batchKind = BatchKind::ground;
        ground.sequence = 1;
        D3D12HubProbe::builder(impl).batches = {ground};
        // The ground, as the builder counts the world's batches.
        D3D12HubProbe::builder(impl).mainView.count = 1;
        D3D12HubProbe::builder(impl).mainView.found = 1;
        D3D12HubProbe::builder(impl).mainView.rect[2] = int32_t(viewWidth);
        D3D12HubProbe::builder(impl).mainView.rect[3] = int32_t(height);
    }

    static inline std::unique_ptr<TempFolder> cache;
    plat::FakeWindow window;
    std::shared_ptr<gfx::ObjectTally> deviceTally;
    std::shared_ptr<gfx::ObjectTally> factoryTally;
};

} // namespace qv::test
