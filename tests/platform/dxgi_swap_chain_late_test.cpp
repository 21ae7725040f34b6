// The chain's presents while the executor draws: the window shows each picture late (a
// present late at a frame latency of 1, the frame before's), showPresented (also run before
// a resize) catches up, and a waitable chain's room comes back as the device finishes frames.
#include "platform/gfx/dxgi_swap_chain.h"

#include "platform/window_fake.h"
#include "vulkan_fixture.h"

#include <algorithm>
#include <vector>

namespace qv::plat::gfx {
namespace {

class DxgiSwapChainLateTest : public test::VulkanFixture {
protected:
    void SetUp() override
    {
        VulkanFixture::SetUp();
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 64;
        window.clientHeight = 32;
        makeChain(0);
    }

    void makeChain(uint32_t flags)
    {
        chain.reset();
        DxgiSwapChainDesc d;
        d.bufferCount = 2;
        d.flags = flags;
        ASSERT_EQ(factory->createSwapChain(*device, d, window, chain), Result::Ok);
    }

    void TearDown() override
    {
        chain.reset();
        VulkanFixture::TearDown();
    }

    // Clears the back buffer on the device and presents it.
    void presentColour(const float colour[4])
    {
        ASSERT_TRUE(chain);
        Ref<D3d11Texture2D> back;
        ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
        Ref<D3d11RenderTargetView> view;
        ASSERT_EQ(device->createRenderTargetView(*back, nullptr, view), Result::Ok);
        context->clearRenderTargetView(*view, colour);
        ASSERT_EQ(chain->present(0, 0), Result::Ok);
    }

    FakeWindow window;
    Ref<DxgiSwapChain> chain;
    std::string reason_;
};

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

TEST_F(DxgiSwapChainLateTest, EachPresentShowsThePictureBeforeItsOwn)
{
    presentColour(kRed);
    EXPECT_EQ(window.presents, 0u) << "nothing is ready to show at the first present";
    presentColour(kGreen);
    ASSERT_EQ(window.shownPicture.width(), 64);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);
    presentColour(kBlue);
    EXPECT_EQ(window.shownPicture.pixel(63, 31), 0xFF00FF00u);
    chain->showPresented();
    EXPECT_EQ(window.shownPicture.pixel(0, 0), 0xFF0000FFu);
    // Caught up: the next present has no older picture to show, and shows the one it hands
    // over at the present after.
    const uint32_t shown = window.presents;
    presentColour(kRed);
    EXPECT_EQ(window.presents, shown);
    presentColour(kGreen);
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFFFF0000u);
    chain->showPresented();
    EXPECT_EQ(window.shownPicture.pixel(10, 20), 0xFF00FF00u);
    // With nothing pending, it shows nothing again.
    chain->showPresented();
    EXPECT_EQ(window.presents, shown + 2);
}

TEST_F(DxgiSwapChainLateTest, TheLastPictureIsShownBeforeAResizeAndHostBytesAtOnce)
{
    presentColour(kRed);
    window.clientWidth = 32;
    window.clientHeight = 16;
    ASSERT_EQ(chain->resizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0), Result::Ok);
    ASSERT_EQ(window.shownPicture.width(), 64) << "the picture of the buffers that went";
    EXPECT_EQ(window.shownPicture.pixel(5, 5), 0xFFFF0000u);

    // Bytes the host wrote after the device's are the newest: shown by their own present.
    presentColour(kBlue);
    Ref<D3d11Texture2D> back;
    ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
    const std::vector<uint32_t> white(32 * 16, 0xFFFFFFFFu);
    context->updateSubresource(*back, 0, nullptr, white.data(), 32 * 4, 0);
    ASSERT_EQ(chain->present(0, 0), Result::Ok);
    ASSERT_EQ(window.shownPicture.width(), 32);
    EXPECT_EQ(window.shownPicture.pixel(31, 15), 0xFFFFFFFFu);
    chain->showPresented();
    EXPECT_EQ(window.shownPicture.pixel(31, 15), 0xFFFFFFFFu) << "no older picture is left to show";
}

TEST_F(DxgiSwapChainLateTest, AWaitableChainsRoomComesBackOnlyOnceAFramesWorkIsDone)
{
    makeChain(kSwapChainFrameLatencyWaitable);
    DxgiFrameLatency* side = nullptr;
    ASSERT_EQ(chain->queryFrameLatency(side), Result::Ok);
    ASSERT_EQ(side->setMaximumFrameLatency(2), Result::Ok);
    const std::shared_ptr<FrameLatencyWaitable> room = side->frameLatencyWaitable();
    ASSERT_TRUE(room);

    // Each frame also clears a large target, so that the device draws well behind the host.
    D3d11Texture2DDesc large;
    large.width = large.height = 2048;
    large.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    large.bindFlags = kBindRenderTarget;
    Ref<D3d11Texture2D> slow;
    ASSERT_EQ(device->createTexture2D(large, nullptr, slow), Result::Ok);
    Ref<D3d11RenderTargetView> slowView;
    ASSERT_EQ(device->createRenderTargetView(*slow, nullptr, slowView), Result::Ok);

    // Each frame waits for room as the renderer does, and is told apart by its red.
    std::vector<uint64_t> tickets;
    std::vector<uint32_t> shown; // the red of each new picture in the window
    constexpr int kFrames = 8;
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_TRUE(room->wait(10'000)) << frame;
        // The room a frame takes is that of the frame two before: its work is done.
        for (int older = 0; older + 2 <= frame; ++older) {
            uint64_t ticks = 0;
            EXPECT_EQ(executor->readTimestamp(tickets[size_t(older)], false, ticks), Result::Ok)
                << "frame " << frame << " began before frame " << older << " was done";
        }
        for (int pass = 0; pass < 4; ++pass)
            context->clearRenderTargetView(*slowView, kBlue);
        tickets.push_back(executor->writeTimestamp());
        ASSERT_NE(tickets.back(), 0u);
        const uint32_t presentsBefore = window.presents;
        const float colour[4] = {float(frame + 1) * 16.0f / 255.0f, 0.0f, 0.0f, 1.0f};
        presentColour(colour);
        if (window.presents != presentsBefore) {
            const uint32_t red = (window.shownPicture.pixel(3, 3) >> 16) & 0xFF;
            // Never this present's own picture, nor one older than the frame latency allows.
            EXPECT_LT(red, uint32_t(frame + 1) * 16) << frame;
            EXPECT_GE(red + 2 * 16, uint32_t(frame + 1) * 16) << frame;
            shown.push_back(red);
        }
    }
    // The pictures shown came in the order drawn, and the last is shown on asking.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    chain->showPresented();
    EXPECT_EQ((window.shownPicture.pixel(3, 3) >> 16) & 0xFF, uint32_t(kFrames) * 16);
    // With nothing in flight, the whole room is there.
    ASSERT_TRUE(executor->finish(reason_));
    EXPECT_TRUE(room->wait(10'000));
    EXPECT_TRUE(room->wait(10'000));
    EXPECT_FALSE(room->wait(0));
}

} // namespace
} // namespace qv::plat::gfx
