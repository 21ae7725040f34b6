// The chain's presents while the executor draws: the window shows each picture a present
// late, the frame before's, and showPresented (also run before a resize) catches up.
#include "platform/gfx/dxgi_swap_chain.h"

#include "platform/window_fake.h"
#include "vulkan_fixture.h"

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
        DxgiSwapChainDesc d;
        d.bufferCount = 2;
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
        Ref<D3d11Texture2D> back;
        ASSERT_EQ(chain->getBuffer(0, back), Result::Ok);
        Ref<D3d11RenderTargetView> view;
        ASSERT_EQ(device->createRenderTargetView(*back, nullptr, view), Result::Ok);
        context->clearRenderTargetView(*view, colour);
        ASSERT_EQ(chain->present(0, 0), Result::Ok);
    }

    FakeWindow window;
    Ref<DxgiSwapChain> chain;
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

} // namespace
} // namespace qv::plat::gfx
