// The Direct3D 11 backend on the software device: its start and the lines it prints, the
// swap chain it keeps and remakes, its presents, a lost device, and its stop.
#include "console/gpu.h"
#include "platform/gfx/d3d11_shared.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/window_fake.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/d3d11_renderer.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame_input.h"
#include "render/pictures/bgra_texture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr int32_t kBlocking = 0;

class D3D11RendererTest : public D3D11RendererFixture {};

TEST_F(D3D11RendererTest, StartWithoutAWindowNeedsOne)
{
    auto renderer = make();
    std::string reason;
    EXPECT_FALSE(renderer->start(nullptr, reason));
    EXPECT_EQ(reason, "needs a window");
    EXPECT_STREQ(renderer->name(), "d3d11");
}

TEST_F(D3D11RendererTest, TheAdapterLineTellsWhichAdapterWasUsed)
{
    struct Case {
        const char* adapter; // null: not set
        bool refuseFirstDevice;
        const char* line;
    };
    const Case cases[] = {
        {nullptr, false, "d3d11: adapter Quillore software adapter (0 MB), asked for by performance\n"},
        {"default", false, "d3d11: adapter Quillore software adapter (0 MB), the default\n"},
        {"Default", false, "d3d11: adapter Quillore software adapter (0 MB), asked for by performance\n"},
        {"performance", true, "d3d11: adapter Quillore software adapter (0 MB), the default\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter ? c.adapter : "(not set)");
        std::map<std::string, std::string> values;
        if (c.adapter)
            values["renderer.adapter"] = c.adapter;
        if (c.refuseFirstDevice)
            factory->script().refuseCallNumber(1);
        auto renderer = make(values);
        const std::string printed = start(*renderer);
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_EQ(D3D11HubProbe::adapterAsked(renderer->impl()),
                  std::string(c.line).find("asked") != std::string::npos);
        factory->script().clear();
    }
}

TEST_F(D3D11RendererTest, StartPrintsTheProgramsSummaryAndTheRefreshRate)
{
    auto renderer = make();
    const std::string printed = start(*renderer);
    const std::regex summary(
        R"(d3d11: (\d+) shaders at device creation: (\d+) from .+, (\d+) compiled here \(\d+ ms\)\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(printed, match, summary)) << printed;
    EXPECT_GE(std::stoul(match[1]), 26u);
    EXPECT_EQ(std::stoul(match[1]), std::stoul(match[2]) + std::stoul(match[3]));
    EXPECT_NE(printed.find("d3d11: display refresh 60 Hz; presents: 0 (0 at once); the blocking chain, as every "
                           "player's before 2026-10-26: no frame latency object, never torn, its Present waiting "
                           "inside itself once DXGI's default of three are queued\n"),
              std::string::npos)
        << printed;
}

TEST_F(D3D11RendererTest, ADisplayThatNamesNoRateIsReportedSoNotAsZeroHertz)
{
    // A virtual X screen's mode carries no refresh: the start line and the report say so.
    for (plat::FakeMonitor& monitor : window.monitors)
        monitor.current.hz = 0;
    auto renderer = make();
    const std::string printed = start(*renderer);
    EXPECT_NE(printed.find("d3d11: display refresh unknown (the display names no rate); presents: 0"),
              std::string::npos)
        << printed;
    const std::string report = renderer->info("");
    EXPECT_NE(report.find("  refresh unknown (the display names no rate)  hooked "), std::string::npos) << report;
    EXPECT_EQ(report.find("0 Hz"), std::string::npos) << report;
}

TEST_F(D3D11RendererTest, NoFactoryToRemakeTheChainWithLeavesNoChainAndTriesAgainEachFrame)
{
    auto renderer = make();
    start(*renderer);
    renderer->setModernWorld(true);
    factory->script().refuseCall("getParent");
    ::testing::internal::CaptureStdout();
    renderer->present(PresentAsk{});
    renderer->present(PresentAsk{});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "d3d11: no factory to make the swap chain again with; nothing is presented\n"
                       "d3d11: no factory to make the swap chain again with; nothing is presented\n");
    EXPECT_FALSE(D3D11HubProbe::chain(renderer->impl()).swapChain());
    EXPECT_EQ(renderer->presentCaps().maxSyncInterval, 0);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).presents(), 0u);

    factory->script().clear();
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).state().mode, PresentState::kPaced);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).state().remakes, 1u);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).presents(), 1u);
}

TEST_F(D3D11RendererTest, PresentStatisticsComeFromThePresentsTheTimingsAndTheChain)
{
    auto renderer = make();
    EXPECT_EQ(renderer->presentStats().gpuMs, -1.0);
    start(*renderer);
    for (int i = 0; i < 3; ++i)
        renderer->present(PresentAsk{});
    const PresentStats stats = renderer->presentStats();
    EXPECT_EQ(stats.refreshHz, 60);
    EXPECT_EQ(stats.lastPresentCount, 3u);
    EXPECT_EQ(D3D11HubProbe::presentTimings(renderer->impl()).count, 3u);
    EXPECT_GE(stats.phaseMs[size_t(PresentTimings::Phase::Present)], 0.0);
    EXPECT_TRUE(stats.lostReason.empty());
}

TEST_F(D3D11RendererTest, AStopAndTheRenderersEndReleaseEverythingItMade)
{
    {
        auto renderer = make();
        start(*renderer);
        renderer->takeFrame(FrameInput{});
        renderer->present(PresentAsk{});
        EXPECT_GT(factory->tally()->live(), liveBefore);
        EXPECT_TRUE(D3D11HubProbe::gpuClock(renderer->impl()).working());
        EXPECT_EQ(D3D11HubProbe::gpuTiming(renderer->impl()).framesIssued(), 1u);
        EXPECT_TRUE(D3D11HubProbe::states(renderer->impl()).mipChain.ready());
        renderer->stop();
        EXPECT_FALSE(D3D11HubProbe::gpuClock(renderer->impl()).working());
        EXPECT_EQ(D3D11HubProbe::gpuTiming(renderer->impl()).framesIssued(), 0u);
        EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).swapChain(), nullptr);
        EXPECT_EQ(D3D11HubProbe::presentWindow(renderer->impl()).window(), nullptr);
    }
    EXPECT_EQ(factory->tally()->live(), liveBefore);
}

TEST_F(D3D11RendererTest, AStopUnhooksTheTextureCacheAndLetsItsTexturesGo)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    int ownCalls = 0, cacheCalls = 0;
    SceneCapture capture;
    capture.drawHookFn = [&ownCalls](const Gpu&, const DrawCmd&) { ++ownCalls; };
    D3D11HubProbe::textureCache(impl).hook(&capture, [&cacheCalls](const Gpu&, const DrawCmd&) { ++cacheCalls; });
    const uint32_t pixel = 0xFF102030u;
    D3D11HubProbe::textureCache(impl).byContent[1].texture.view = createBgraTexture(*D3D11HubProbe::device(impl),
                                                                                    &pixel, 1, 1);
    D3D11HubProbe::textureCache(impl).drawIds[1][7] = 1;
    ASSERT_TRUE(D3D11HubProbe::textureCache(impl).byContent[1].texture);
    const int64_t liveWithTexture = factory->tally()->live();

    renderer->stop();
    EXPECT_EQ(D3D11HubProbe::textureCache(impl).capture, nullptr);
    EXPECT_TRUE(D3D11HubProbe::textureCache(impl).byContent.empty());
    EXPECT_TRUE(D3D11HubProbe::textureCache(impl).drawIds[1].empty());
    EXPECT_LT(factory->tally()->live(), liveWithTexture);
    const Gpu gpu;
    capture.drawHookFn(gpu, DrawCmd{});
    EXPECT_EQ(ownCalls, 1);
    EXPECT_EQ(cacheCalls, 0);
}

TEST_F(D3D11RendererTest, OneSwapChainRemakeForEachChangeOfTheModernWorld)
{
    struct Case {
        std::vector<bool> asks; // setModernWorld calls, then one frame
        uint64_t remakes;
        int32_t kind;
    };
    const Case cases[] = {
        {{true}, 1, PresentState::kPaced},
        {{true, true}, 1, PresentState::kPaced},
        {{true, false}, 0, kBlocking},
        {{false}, 0, kBlocking},
    };
    for (const Case& c : cases) {
        auto renderer = make();
        start(*renderer);
        for (bool on : c.asks)
            renderer->setModernWorld(on);
        renderer->present(PresentAsk{});
        EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).state().remakes, c.remakes);
        EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).state().mode, c.kind);
        EXPECT_EQ(renderer->presentCaps().maxSyncInterval, c.kind == PresentState::kPaced ? 1 : 4);
        EXPECT_EQ(renderer->presentCaps().waitable, c.kind == PresentState::kPaced);
    }
}

TEST_F(D3D11RendererTest, BackAndForthBetweenTheWorldsRemakesEachTime)
{
    auto renderer = make();
    start(*renderer);
    for (int i = 0; i < 3; ++i) {
        renderer->setModernWorld(true);
        renderer->present(PresentAsk{});
        renderer->setModernWorld(false);
        renderer->present(PresentAsk{});
    }
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).state().remakes, 6u);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).presents(), 6u);
}

TEST_F(D3D11RendererTest, PresentIntervalAndTearingFollowTheChainAndTheAsk)
{
    struct Case {
        bool modern;
        bool vsync;
        int32_t asked;
        uint32_t interval;
        bool tears;
    };
    const Case cases[] = {
        {true, false, -1, 0, true},   {true, true, -1, 1, false},  {true, false, 3, 1, false},
        {false, false, -1, 0, false}, {false, true, -1, 1, false}, {false, false, 7, 4, false},
        {false, false, -3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.modern << c.vsync << c.asked);
        auto renderer = make({{"display.vsync", c.vsync ? "yes" : "no"}});
        renderer->setModernWorld(c.modern);
        start(*renderer);
        renderer->present(PresentAsk{c.asked, false});
        const gfx::DxgiSwapChain& chain = *D3D11HubProbe::chain(renderer->impl()).swapChain();
        EXPECT_EQ(chain.presents(), 1u);
        EXPECT_EQ(chain.lastSyncInterval(), c.interval);
        EXPECT_EQ(chain.tearingPresents(), c.tears ? 1u : 0u);
    }
}

TEST_F(D3D11RendererTest, ARemovedDeviceIsNotedOnceAndThenNothingRuns)
{
    auto renderer = make();
    start(*renderer);
    renderer->present(PresentAsk{});
    D3D11HubProbe::device(renderer->impl())->shared()->remove(gfx::Result::DeviceHung);
    renderer->present(PresentAsk{});
    const PresentState& state = D3D11HubProbe::chain(renderer->impl()).state();
    ASSERT_NE(state.failureName, nullptr);
    EXPECT_STREQ(state.failureName, "DXGI_ERROR_DEVICE_HUNG");
    EXPECT_EQ(state.failureWhat, "a present's result");
    EXPECT_EQ(state.failureAt, 2u);
    EXPECT_EQ(renderer->presentStats().lostReason, "DXGI_ERROR_DEVICE_HUNG");
    EXPECT_NE(renderer->info("").find("; the device lost at present 2 (DXGI_ERROR_DEVICE_HUNG, found by a present's "
                                      "result): nothing presented or drawn since\n"),
              std::string::npos)
        << renderer->info("");

    const uint64_t presents = D3D11HubProbe::chain(renderer->impl()).swapChain()->presents();
    renderer->takeFrame(FrameInput{});
    renderer->present(PresentAsk{});
    EXPECT_FALSE(renderer->prerender(PresentAsk{}));
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).swapChain()->presents(), presents);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).presents(), 2u);
}

TEST_F(D3D11RendererTest, AClearedFrameIsPresentedAndReadBack)
{
    auto renderer = make();
    start(*renderer);
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    EXPECT_TRUE(renderer->prerender(PresentAsk{}));
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).swapChain()->presents(), 1u);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    int32_t clientWidth = 0, clientHeight = 0;
    window.clientSize(clientWidth, clientHeight);
    EXPECT_EQ(width, uint32_t(clientWidth));
    EXPECT_EQ(height, uint32_t(clientHeight));
    EXPECT_EQ(pixels.size(), size_t(width) * height);
    EXPECT_EQ(pixels[0], 0u);
}

TEST_F(D3D11RendererTest, TheChainFollowsTheWindowsSizeAndKeepsItWhenMinimised)
{
    auto renderer = make();
    start(*renderer);
    window.moveTo(plat::Rect{0, 0, 656, 519});
    renderer->present(PresentAsk{});
    int32_t width = 0, height = 0;
    window.clientSize(width, height);
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).buffer().width, uint32_t(width));
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).buffer().height, uint32_t(height));
    EXPECT_NE(width, 320);

    window.moveTo(plat::Rect{0, 0, 16, 39}); // no client area left
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::chain(renderer->impl()).buffer().width, uint32_t(width));
}

TEST_F(D3D11RendererTest, OperationsThatAnswerWithoutWork)
{
    auto renderer = make();
    EXPECT_EQ(renderer->queuedPresents(), -1);
    EXPECT_TRUE(renderer->drawsScene());
    EXPECT_TRUE(renderer->waitLowLatency(5.0));
    const PresentCaps before = renderer->presentCaps();
    EXPECT_EQ(before.maxSyncInterval, 0);
    EXPECT_FALSE(before.waitable);
    EXPECT_TRUE(before.lendable);
    for (const char* feature : {"stage", "interface", "offscreen", "hud"})
        EXPECT_TRUE(renderer->supports(feature)) << feature;
    for (const char* feature : {"Stage", "wide", "", "smoke"})
        EXPECT_FALSE(renderer->supports(feature)) << feature;
}

} // namespace
} // namespace qv
