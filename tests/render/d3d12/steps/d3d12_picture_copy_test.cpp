#include "render/d3d12/d3d12_renderer_rig.h"

#include "console/gpu.h"
#include "render/frame_input.h"

namespace qv::test {
namespace {

using D3D12PictureCopyTest = D3D12RendererRig;

TEST_F(D3D12PictureCopyTest, AReadBeforeThePresentFailsWithItsSentence)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer->readPicture(pixels, width, height)) << "not started";
    start(*renderer);
    EXPECT_FALSE(renderer->readPicture(pixels, width, height));
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).error(),
              "no frame has been presented since the swap chain was made or resized");

    renderer->present(PresentAsk{});
    ASSERT_TRUE(renderer->readPicture(pixels, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    // Remaking the chain releases its buffers and the copy with them; its frame is copied anew.
    renderer->setModernWorld(true);
    renderer->present(PresentAsk{});
    EXPECT_TRUE(renderer->readPicture(pixels, width, height)) << "the new chain's frame was copied";
    renderer->stop();
    EXPECT_FALSE(renderer->readPicture(pixels, width, height));
}

TEST_F(D3D12PictureCopyTest, ASecondReadAFrameLaterIsServedFromTheBuffer)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    start(*renderer);
    renderer->present(PresentAsk{});
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height)) << D3D12HubProbe::pictureReads(impl).error();
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    ASSERT_EQ(pixels.size(), size_t(320) * 240);
    // The back buffer is cleared to opaque black; the fourth byte comes back as 0.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return pixel == 0; }));
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).reads(), 1u);
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).readsBuffered(), 0u);

    const uint64_t signalled = D3D12HubProbe::gpu(impl).lastSignaled();
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::bufferedCopy(impl), D3D12HubProbe::copyCount(impl))
        << "the frame after a read also went to the buffer";
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).reads(), 2u);
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).readsBuffered(), 1u);
    EXPECT_EQ(D3D12HubProbe::gpu(impl).lastSignaled(), signalled + 1) << "served with no submission of its own";

    // A read of the same copy again reads the buffer as it is.
    ASSERT_TRUE(renderer->readSourcePicture(pixels, width, height));
    EXPECT_EQ(D3D12HubProbe::pictureReads(impl).reads(), 2u);
    EXPECT_EQ(width, 320u);
}

TEST_F(D3D12PictureCopyTest, ACroppedReadTakesTheRectangleTheGameIsShownIn)
{
    Gpu console;
    auto renderer = make();
    start(*renderer);

    struct Case {
        int32_t x, y, width, height;
        uint32_t readWidth, readHeight;
    };
    const Case cases[] = {
        {10, 20, 100, 50, 100, 50},   // inside the picture
        {300, 200, 100, 100, 20, 40}, // cut at the picture's edge
        {400, 10, 50, 50, 320, 240},  // outside it: the whole picture
        {0, 0, 0, 0, 320, 240},       // no interface rectangle
    };
    uint64_t frame = 1;
    for (const Case& c : cases) {
        FrameInput input;
        input.frame = frame++;
        input.gpu = &console;
        input.pictureX = c.x;
        input.pictureY = c.y;
        input.pictureWidth = c.width;
        input.pictureHeight = c.height;
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(pixels, width, height));
        EXPECT_EQ(width, c.readWidth) << c.x << "," << c.y;
        EXPECT_EQ(height, c.readHeight) << c.x << "," << c.y;
        EXPECT_EQ(pixels.size(), size_t(width) * height);
        ASSERT_TRUE(renderer->readSourcePicture(pixels, width, height));
        EXPECT_EQ(width, 320u) << "the source picture is never cropped";
    }

    std::vector<uint32_t> words;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer->readLayer("smoke", words, width, height));
    EXPECT_FALSE(renderer->readLayer("Smoke", words, width, height));
    EXPECT_FALSE(renderer->readLayer(nullptr, words, width, height));
}

TEST_F(D3D12PictureCopyTest, TheInterfacePictureIsScannedOutAndLentAsAnImage)
{
    Gpu console;
    auto renderer = make();
    D3D12Renderer::Impl& impl = renderer->impl();
    void* view = nullptr;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height)) << "not started";
    start(*renderer);
    FrameInput input;
    input.frame = 1;
    input.gpu = &console;
    input.offscreen = true; // the interface shows the game inside itself
    input.hostUiWidth = 200;
    input.hostUiHeight = 150;
    // The host interface asks for the picture while it draws, on the frame's list.
    bool lent = false;
    input.drawHostUi = [&] {
        lent = renderer->overlayTarget(&view, &width, &height);
        EXPECT_TRUE(renderer->overlayTarget(nullptr, nullptr, &height)) << "each pointer only when given";
    };
    renderer->takeFrame(input);
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height)) << "before the first frame that asks for it";
    ASSERT_TRUE(renderer->prerender(PresentAsk{}));
    ASSERT_TRUE(lent);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 150u);
    EXPECT_NE(view, nullptr);
    EXPECT_FALSE(renderer->overlayTarget(&view, &width, &height)) << "no list open once the frame ended";
    ID3D12Resource* made = D3D12HubProbe::interfacePicture(impl).resource.Get();
    renderer->present(PresentAsk{});

    std::vector<uint32_t> pixels;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    EXPECT_EQ(width, 200u) << "the picture read is the one scanned out";

    input.frame = 2;
    renderer->takeFrame(input);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::interfacePicture(impl).resource.Get(), made) << "kept while its size stays";
    input.frame = 3;
    input.hostUiWidth = 240;
    renderer->takeFrame(input);
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D12HubProbe::interfacePicture(impl).width, 240u) << "made again for a new size";
    renderer->stop();
    EXPECT_EQ(D3D12HubProbe::interfacePicture(impl).resource.Get(), nullptr);
}

} // namespace
} // namespace qv::test
