#include "d3d12_renderer_rig.h"

#include "render/stage/stage_frame.h"

namespace qv::test {
namespace {

using D3D12RendererTest = D3D12RendererRig;

TEST_F(D3D12RendererTest, BeforeItStartsItHasNoWindowDeviceOrSwapChain)
{
    {
        auto renderer = make();
        EXPECT_STREQ(renderer->name(), "d3d12");
        EXPECT_TRUE(renderer->drawsScene());
        D3D12Renderer::Impl& impl = renderer->impl();
        EXPECT_FALSE(impl.surface);
        EXPECT_EQ(impl.gpu.device(), nullptr);
        EXPECT_EQ(impl.swapChain.get(), nullptr);
        EXPECT_EQ(impl.refreshHz, 60);
        StageFrame stage;
        EXPECT_FALSE(renderer->resolvedStage(stage));
        void* out = nullptr;
        EXPECT_FALSE(renderer->nativeHandle("device", &out));
        // A present with nothing started draws and presents nothing.
        renderer->present(PresentAsk{});
        EXPECT_EQ(impl.presents, 0u);
    }
    EXPECT_EQ(deviceTally->made(), 0u) << "construction touches no Direct3D object";
}

TEST_F(D3D12RendererTest, StartingWithoutAWindowOrBelowTheFloorFailsWithItsSentence)
{
    auto renderer = make();
    std::string reason;
    EXPECT_FALSE(renderer->start(nullptr, reason));
    EXPECT_EQ(reason, "needs a window");

    gfx::D3d12Config floorless;
    floorless.enhancedBarriers = false;
    auto below = make({}, floorless);
    EXPECT_EQ(start(*below, false), "error: below the floor (docs/D3D12.md 3), without: enhanced barriers;");
    EXPECT_FALSE(below->impl().surface) << "the surface window is destroyed so that a later start begins clean";
    EXPECT_EQ(below->impl().swapChain.get(), nullptr);
}

TEST_F(D3D12RendererTest, StartStopStartDestroyReleasesEveryReference)
{
    {
        auto renderer = make();
        D3D12Renderer::Impl& impl = renderer->impl();
        start(*renderer);
        ASSERT_NE(impl.gpu.device(), nullptr);
        EXPECT_TRUE(impl.surface);
        ASSERT_NE(impl.swapChain.get(), nullptr);
        EXPECT_EQ(impl.chainBuffers.count(), 2u) << "the blocking chain unless the modern world asks";
        EXPECT_EQ(impl.programs.programCount(), D3D12ProgramSet::startCount);
        EXPECT_NE(impl.pipelines.rootSignature(), nullptr);
        void* device = nullptr;
        void* queue = nullptr;
        EXPECT_TRUE(renderer->nativeHandle("device", &device));
        EXPECT_TRUE(renderer->nativeHandle("queue", &queue));
        EXPECT_EQ(device, impl.gpu.device());
        EXPECT_EQ(queue, impl.gpu.queue());
        EXPECT_FALSE(renderer->nativeHandle("adapter", &device));
        EXPECT_FALSE(renderer->nativeHandle(nullptr, &device));
        renderer->present(PresentAsk{});
        const int64_t deviceLive = deviceTally->live();
        const int64_t factoryLive = factoryTally->live();

        renderer->stop();
        EXPECT_FALSE(impl.surface);
        EXPECT_EQ(impl.swapChain.get(), nullptr);
        EXPECT_EQ(impl.chainBuffers.buffer(0).resource.Get(), nullptr);
        EXPECT_LT(factoryTally->live(), factoryLive) << "the swap chain is gone";
        EXPECT_NE(impl.gpu.device(), nullptr) << "the device layer stays until the renderer goes";

        start(*renderer);
        EXPECT_NE(impl.swapChain.get(), nullptr);
        EXPECT_EQ(impl.programs.programCount(), D3D12ProgramSet::startCount) << "programs are made once";
        renderer->present(PresentAsk{});
        EXPECT_EQ(deviceTally->live(), deviceLive) << "a second start makes no more than the first";
        EXPECT_EQ(factoryTally->live(), factoryLive);
    }
    EXPECT_EQ(deviceTally->live(), 0);
    EXPECT_EQ(factoryTally->live(), 0);
}

TEST_F(D3D12RendererTest, AFrameIsSubmittedThenPresentedAndTheChainKindFollowsTheAsk)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    const uint64_t signalledBefore = impl.gpu.lastSignaled();

    renderer->show();
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.swapChain->presents(), 1u);
    EXPECT_EQ(impl.gpu.lastSignaled(), signalledBefore + 1) << "one submission a frame, before its present";
    EXPECT_FALSE(impl.gpu.listOpen());
    EXPECT_EQ(impl.swapChain->currentBackBufferIndex(), 1u);
    // The back buffer was cleared to opaque black before it was shown in the host window.
    const plat::FakeWindow* surface = &window;
    ASSERT_EQ(surface->shownPicture.width(), 320);
    ASSERT_EQ(surface->shownPicture.height(), 240);
    EXPECT_EQ(surface->shownPicture.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(surface->shownPicture.pixel(319, 239), 0xFF000000u);

    // Hiding between a prerender and a present drops the drawn frame: the present draws anew.
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_TRUE(impl.frameDrawn);
    renderer->hide();
    EXPECT_FALSE(impl.frameDrawn);
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.swapChain->presents(), 2u);

    // The modern world asks for the paced chain at the next frame's end, once.
    renderer->setModernWorld(true);
    EXPECT_EQ(impl.present_.mode, 0);
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.present_.mode, PresentState::kPaced);
    EXPECT_EQ(impl.chainBuffers.count(), 3u);
    EXPECT_NE(impl.present_.waitable, nullptr);
    EXPECT_EQ(impl.swapChain->presents(), 1u) << "the new chain presented the frame";
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.present_.remakes, 1u) << "the same kind twice remakes nothing";
    renderer->setModernWorld(false);
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.present_.mode, 0);
    EXPECT_EQ(impl.chainBuffers.count(), 2u);
    EXPECT_EQ(impl.present_.remakes, 2u);

    EXPECT_EQ(renderer->info(""), "d3d12:\n"
                                  "  adapter Quillore software adapter\n"
                                  "  swap chain blocking, 320x240, 5 presents, 2 remade\n");
}

TEST_F(D3D12RendererTest, AFailedPresentStopsTheFramesUntilTheNextStart)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    impl.swapChain->presentCodes.push_back(gfx::Result(0x887A0005)); // the device was removed
    renderer->present(PresentAsk{});
    EXPECT_TRUE(impl.failedPresent());
    const uint64_t signalled = impl.gpu.lastSignaled();
    EXPECT_FALSE(renderer->prerender(PresentAsk{}));
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.gpu.lastSignaled(), signalled) << "nothing more is submitted";
    EXPECT_EQ(impl.presents, 0u);

    renderer->stop();
    start(*renderer);
    EXPECT_FALSE(impl.failedPresent());
    renderer->present(PresentAsk{});
    EXPECT_EQ(impl.presents, 1u);
}

TEST_F(D3D12RendererTest, TheFrontsSmallOperations)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();

    // Each package is queued once; a null entry is skipped.
    // The renderer keeps packages by identity and never looks inside them here.
    const auto owner = std::make_shared<int>(0);
    const std::shared_ptr<const ModelPackage> package(owner, reinterpret_cast<const ModelPackage*>(owner.get()));
    renderer->addModels({package, nullptr, package});
    renderer->addModels({package});
    EXPECT_EQ(impl.packagesToUpload.size(), 1u);
    renderer->takeModels({nullptr, package});
    EXPECT_EQ(impl.packagesLoaded.size(), 1u);

    struct Case {
        const char* feature;
        bool supported;
    };
    const Case cases[] = {{"stage", true}, {"offscreen", true},    {"interface", true}, {"hud", true},
                          {"dlss", false}, {"ray-tracing", false}, {"wide", false},     {"teleport", false}};
    start(*renderer);
    for (const Case& c : cases)
        EXPECT_EQ(renderer->supports(c.feature), c.supported) << c.feature;

    std::string reason = "stale";
    EXPECT_FALSE(renderer->busy(&reason));
    EXPECT_EQ(reason, "");
    renderer->settle();
    EXPECT_TRUE(impl.settleAsked);
    renderer->present(PresentAsk{});
    EXPECT_FALSE(impl.settleRunning) << "no upscaler history to fill";
    EXPECT_EQ(renderer->settleFrames(), 0);
}

} // namespace
} // namespace qv::test
