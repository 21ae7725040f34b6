#include "platform/gfx/dxgi_swap_chain.h"

#include "d3d11_fixture.h"
#include "platform/window_fake.h"

#include <cstring>
#include <thread>

namespace qv::plat::gfx {
namespace {

class DxgiSwapChainTest : public test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 64;
        window.clientHeight = 32;
    }

    Ref<DxgiSwapChain> chain(uint32_t buffers, uint32_t flags)
    {
        DxgiSwapChainDesc d;
        d.bufferCount = buffers;
        d.flags = flags;
        Ref<DxgiSwapChain> out;
        EXPECT_EQ(factory->createSwapChain(*device, d, window, out), Result::Ok);
        return out;
    }

    void clearBackBuffer(DxgiSwapChain& c, const float colour[4])
    {
        Ref<D3d11Texture2D> back;
        ASSERT_EQ(c.getBuffer(0, back), Result::Ok);
        Ref<D3d11RenderTargetView> view;
        ASSERT_EQ(device->createRenderTargetView(*back, nullptr, view), Result::Ok);
        context->clearRenderTargetView(*view, colour);
    }

    FakeWindow window;
};

TEST_F(DxgiSwapChainTest, FactoryDescribesItsAdapterOutputsAndTearing)
{
    DxgiSetup setup;
    setup.adapter.dedicatedVideoMemory = uint64_t(512) << 20;
    setup.outputs = {{"DISPLAY1", {0, 0, 2560, 1440}, 144, 1, true},
                     {"DISPLAY2", {2560, 0, 3840, 1080}, 60000, 1001, true}};
    setup.tearing = false;
    Ref<DxgiFactory> f = DxgiFactory::create(setup);
    Ref<DxgiAdapter> a;
    ASSERT_EQ(f->enumAdapterByGpuPreference(0, DxgiGpuPreference::HighPerformance, a), Result::Ok);
    EXPECT_EQ(a->desc().description, "Quillore software adapter");
    EXPECT_EQ(a->desc().dedicatedVideoMemory >> 20, 512u);
    Ref<DxgiAdapter> none;
    EXPECT_EQ(f->enumAdapters(1, none), Result::NotFound);
    Ref<DxgiOutput> second;
    ASSERT_EQ(a->enumOutputs(1, second), Result::Ok);
    EXPECT_EQ(second->desc().desktop.width(), 1280);
    EXPECT_EQ(second->desc().refreshNumerator, 60000u);
    EXPECT_EQ(a->enumOutputs(2, second), Result::NotFound);
    EXPECT_FALSE(f->supportsTearing());
    EXPECT_TRUE(factory->supportsTearing());
    EXPECT_EQ(a->factory(), f);
}

TEST_F(DxgiSwapChainTest, RefusedDevicesAndChainsLeaveNothingBehind)
{
    const int64_t before = factory->tally()->live();
    factory->script().refuseCall("createD3d11Device");
    Ref<D3d11Device> d;
    Ref<D3d11Context> c;
    EXPECT_EQ(adapter->createD3d11Device(d, c), Result::OutOfMemory);
    EXPECT_FALSE(d);
    factory->script().clear();
    factory->script().refuseCall("createSwapChain");
    Ref<DxgiSwapChain> chain;
    EXPECT_EQ(adapter->createD3d11DeviceAndSwapChain({}, window, chain, d, c), Result::OutOfMemory);
    EXPECT_FALSE(chain);
    EXPECT_FALSE(d);
    EXPECT_FALSE(c);
    EXPECT_EQ(factory->tally()->live(), before);
}

// Direct3D 11's buffer 0 stays the back buffer: the renderer keeps one view of it, and
// every present must show what that view drew.
TEST_F(DxgiSwapChainTest, EveryPresentShowsBufferZero)
{
    Ref<DxgiSwapChain> c = chain(3, 0);
    EXPECT_EQ(c->desc().width, 64u);
    EXPECT_EQ(c->desc().height, 32u);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    clearBackBuffer(*c, red);
    Ref<D3d11Texture2D> first;
    ASSERT_EQ(c->getBuffer(0, first), Result::Ok);
    ASSERT_EQ(c->present(1, 0), Result::Ok);
    EXPECT_EQ(window.presents, 1u);
    EXPECT_EQ(window.shownPicture.width(), 64);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);

    Ref<D3d11Texture2D> next;
    ASSERT_EQ(c->getBuffer(0, next), Result::Ok);
    EXPECT_EQ(next, first);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    clearBackBuffer(*c, green);
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFF00FF00u);

    // A present ends the frame: what the context recorded becomes the presented frame's.
    context->recorder().record(WorkArgs{}, D3d11BoundState{});
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(context->presentedRecords().size(), 1u);
    EXPECT_TRUE(context->takeRecords().empty());

    DxgiFrameStatistics stats;
    ASSERT_EQ(c->frameStatistics(stats), Result::Ok);
    EXPECT_EQ(stats.presentCount, 3u);
    EXPECT_EQ(stats.presentRefreshCount, 3u);
    uint32_t count = 0;
    ASSERT_EQ(c->lastPresentCount(count), Result::Ok);
    EXPECT_EQ(count, 3u);
}

TEST_F(DxgiSwapChainTest, AWindowThatLendsItsPixelsTakesThePictureInThemAndAnUnchangedOneIsNotWrittenAgain)
{
    window.lends = true;
    Ref<DxgiSwapChain> c = chain(2, 0);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    clearBackBuffer(*c, red);
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.lentShows, 1u);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);

    // The window still holds the picture, so the same buffer unchanged is shown as it is.
    window.shownPicture.row(20)[10] = 0xFF123456u;
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.lentShows, 2u);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFF123456u);

    // Pixels the window made again hold nothing of it; a changed buffer is written anew.
    window.lentKept = false;
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    clearBackBuffer(*c, green);
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFF00FF00u);

    // Where the window stops lending, the picture is presented whole.
    window.lends = false;
    clearBackBuffer(*c, red);
    ASSERT_EQ(c->present(0, 0), Result::Ok);
    EXPECT_EQ(window.lentShows, 4u);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);
}

TEST_F(DxgiSwapChainTest, PresentsAnswerScriptedCodesAndCheckTearing)
{
    Ref<DxgiSwapChain> c = chain(2, kSwapChainAllowTearing);
    DxgiFrameStatistics stats;
    EXPECT_EQ(c->frameStatistics(stats), Result::FrameStatisticsDisjoint);
    c->presentCodes = {Result::Occluded, Result::DeviceHung};
    EXPECT_EQ(c->present(1, 0), Result::Occluded);
    EXPECT_EQ(c->present(1, 0), Result::DeviceHung);
    EXPECT_EQ(c->presents(), 1u);
    EXPECT_EQ(c->present(0, kPresentAllowTearing), Result::Ok);
    EXPECT_EQ(c->tearingPresents(), 1u);
    EXPECT_EQ(c->lastSyncInterval(), 0u);
    EXPECT_EQ(c->present(1, kPresentAllowTearing), Result::InvalidCall);
    Ref<DxgiSwapChain> plain = chain(2, 0);
    EXPECT_EQ(plain->present(0, kPresentAllowTearing), Result::InvalidCall);
    device->shared()->remove(Result::DeviceRemoved);
    EXPECT_EQ(c->present(1, 0), Result::DeviceRemoved);
}

TEST_F(DxgiSwapChainTest, TheFrameLatencyObjectIsSignalledByPresents)
{
    Ref<DxgiSwapChain> c = chain(3, kSwapChainFrameLatencyWaitable);
    DxgiFrameLatency* latency = nullptr;
    ASSERT_EQ(c->queryFrameLatency(latency), Result::Ok);
    ASSERT_EQ(latency->setMaximumFrameLatency(2), Result::Ok);
    EXPECT_EQ(latency->maximumFrameLatency(), 2u);
    auto waitable = latency->frameLatencyWaitable();
    ASSERT_TRUE(waitable);
    EXPECT_TRUE(waitable->wait(0));
    EXPECT_TRUE(waitable->wait(0));
    EXPECT_FALSE(waitable->wait(0)); // two frames queued: no room
    ASSERT_EQ(c->present(1, 0), Result::Ok);
    EXPECT_TRUE(waitable->wait(0));
    EXPECT_FALSE(waitable->wait(1));

    // A waiter on another thread is woken by the present.
    bool woke = false;
    std::thread waiter([&] { woke = waitable->wait(10'000); });
    ASSERT_EQ(c->present(1, 0), Result::Ok);
    waiter.join();
    EXPECT_TRUE(woke);

    Ref<DxgiSwapChain> plain = chain(2, 0);
    DxgiFrameLatency* plainLatency = nullptr;
    ASSERT_EQ(plain->queryFrameLatency(plainLatency), Result::Ok) << "every chain has its DXGI 1.3 side";
    EXPECT_EQ(plainLatency->setMaximumFrameLatency(2), Result::InvalidCall) << "made without the waitable flag";
    EXPECT_EQ(plainLatency->frameLatencyWaitable(), nullptr);
    EXPECT_EQ(latency->setMaximumFrameLatency(17), Result::InvalidArg);
}

TEST_F(DxgiSwapChainTest, AChainOfADxgiBeforeItsFrameLatencyHasNoSideToAsk)
{
    DxgiSetup setup;
    setup.frameLatency = false;
    Ref<DxgiFactory> older = DxgiFactory::create(setup);
    DxgiSwapChainDesc d;
    d.bufferCount = 3;
    d.flags = kSwapChainFrameLatencyWaitable;
    Ref<DxgiSwapChain> c;
    ASSERT_EQ(older->createSwapChain(*device, d, window, c), Result::Ok);
    DxgiFrameLatency* latency = nullptr;
    EXPECT_EQ(c->queryFrameLatency(latency), Result::NoInterface);
    EXPECT_EQ(latency, nullptr);
    EXPECT_EQ(c->present(1, 0), Result::Ok) << "the chain presents all the same";
}

TEST_F(DxgiSwapChainTest, ResizeWaitsForEveryBufferToBeLetGo)
{
    Ref<DxgiSwapChain> c = chain(2, 0);
    Ref<D3d11Texture2D> back;
    ASSERT_EQ(c->getBuffer(0, back), Result::Ok);
    EXPECT_EQ(c->resizeBuffers(0, 100, 50, DXGI_FORMAT_UNKNOWN, 0), Result::InvalidCall);
    back.reset();
    window.clientWidth = 200;
    window.clientHeight = 100;
    ASSERT_EQ(c->resizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0), Result::Ok);
    ASSERT_EQ(c->getBuffer(0, back), Result::Ok);
    EXPECT_EQ(back->desc().width, 200u);
    EXPECT_EQ(back->desc().height, 100u);
    EXPECT_EQ(c->desc().bufferCount, 2u);
    back.reset();
    factory->script().refuseCall("resizeBuffers");
    EXPECT_EQ(c->resizeBuffers(3, 10, 10, DXGI_FORMAT_UNKNOWN, 0), Result::OutOfMemory);
    EXPECT_EQ(c->desc().width, 200u);
}

TEST_F(DxgiSwapChainTest, OnlyFlipModelChainsOfTwoOrMoreBuffersAreMade)
{
    DxgiSwapChainDesc d;
    d.swapEffect = DxgiSwapEffect::Discard;
    Ref<DxgiSwapChain> out;
    EXPECT_EQ(factory->createSwapChain(*device, d, window, out), Result::InvalidCall);
    d.swapEffect = DxgiSwapEffect::FlipDiscard;
    d.bufferCount = 1;
    EXPECT_EQ(factory->createSwapChain(*device, d, window, out), Result::InvalidCall);
    d.bufferCount = 2;
    factory->script().refuseCall("createSwapChain");
    EXPECT_EQ(factory->createSwapChain(*device, d, window, out), Result::OutOfMemory);
    EXPECT_FALSE(out);
}

} // namespace
} // namespace qv::plat::gfx
