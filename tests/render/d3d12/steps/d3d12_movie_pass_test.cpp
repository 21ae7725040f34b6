// The Direct3D 12 scan-out's movie pass over the Vulkan executor: a whole picture-decoder
// frame on the console's display that a movie pack holds is shown as the pack's film,
// decoded from a written AV1 film, in place of the console's picture, and the game's own
// pixels drawn over the film are kept on top of it.
#include "render/d3d12/d3d12_renderer_rig.h"

#include "console/gpu.h"
#include "console/writer_mark.h"
#include "fixture_files.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/capture/scene_capture.h"
#include "render/frame_input.h"
#include "render/movie/movie_fixtures.h"
#include "test_paths.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kMovieRam = 0x00050000;
// The fingerprint the console's decode is recognised by, the pack's frame 0.
constexpr uint64_t kFingerprint = 0x5151;

uint32_t channel(uint32_t pixel, int shift)
{
    return pixel >> shift & 0xFF;
}

class D3D12MoviePassTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        std::string reason;
        ASSERT_TRUE(gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    }
    void TearDown() override
    {
        scope.reset();
        executor.reset();
    }

    // A 32 x 16 display at (0, 0) filled whole by one 15-bit decode of two macroblocks.
    void placeDecode()
    {
        console.attachCapture(&capture);
        console.publishedDisplay.enabled = true;
        console.publishedDisplay.width = 32;
        console.publishedDisplay.height = 16;
        const uint32_t words = 32 * 16 / 2;
        for (uint32_t i = 0; i < words; ++i)
            capture.recordStorePc(kMovieRam + 4 * i, writerWord(WriterMark::mdec15));
        capture.recordMdecOutput(kMovieRam, words, 1, kFingerprint, 2, 3);
        console.writeGp0(0xA0000000, 0, 0);
        console.writeGp0(0, 0, 0);
        console.writeGp0(16u << 16 | 32u, 0, 0);
        for (uint32_t i = 0; i < words; ++i)
            console.writeGp0(0x7C1F7C1Fu, 0, kMovieRam + 4 * i); // magenta
    }

    // The game's own pixels over four pixels of row 5, in the next console frame: black,
    // orange, black, orange.
    void drawOver()
    {
        ++capture.captureFrame;
        capture.recordStorePc(0x1000, 0x80012340);
        console.writeGp0(0xA0000000, 0, 0);
        console.writeGp0(5u << 16 | 4u, 0, 0);
        console.writeGp0(1u << 16 | 4u, 0, 0);
        for (uint32_t i = 0; i < 2; ++i)
            console.writeGp0(0x4A7E0000u, 0, 0x1000);
    }

    // One console frame taken and presented; the presented picture read back.
    void presentFrame(D3D12Renderer& renderer, uint64_t frame)
    {
        FrameInput input;
        input.frame = frame;
        input.gpu = &console;
        input.capture = &capture;
        renderer.takeFrame(input);
        renderer.present(PresentAsk{});
        ASSERT_TRUE(renderer.readPicture(pixels, width, height));
    }

    std::unique_ptr<gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<gfx::D3d12ExecutorScope> scope;
    Gpu console;
    SceneCapture capture;
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
};

TEST_F(D3D12MoviePassTest, AFilmFrameOnDisplayIsDrawnInPlaceOfTheConsolePicture)
{
    TempFolder folder("d3d12_movie");
    const std::vector<uint8_t> ivf = fileBytes(std::string(QV_AV1_FILMS) + "/film8.ivf");
    writeBytes(folder / "intro.movie", moviePackBytes(filmManifest(ivfFrameCount(ivf), kFingerprint), ivf));
    MovieFolderTitle title(folder.root().string());
    RendererOptions options;
    options.modernMovies = true;
    auto renderer = make({}, {}, options);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.resolve.movies.titleModule = &title;
    start(*renderer);
    scope = std::make_unique<gfx::D3d12ExecutorScope>(*static_cast<gfx::D3d12Device*>(impl.gpu.device()), *executor);
    placeDecode();

    // The first frame takes video memory whole; the next one's refresh asks the decoder for
    // the film's frame, and it shows once decoded.
    presentFrame(*renderer, 1);
    presentFrame(*renderer, 2);
    EXPECT_EQ(impl.moviePictures, 0u);
    ASSERT_EQ(impl.resolve.movies.framesLate, 1u) << impl.resolve.movies.status();
    impl.resolve.movies.decoder.waitUntilIdle();
    presentFrame(*renderer, 3);
    EXPECT_EQ(impl.moviePictures, 1u);
    EXPECT_EQ(impl.resolve.movies.vsyncsShown, 1u);
    EXPECT_EQ(impl.drawFailures, 0u) << impl.drawState.failure;

    // The 8 x 8 film fills the output's height, centred; the console's 32 x 16 display is
    // stretched over it.
    ASSERT_EQ(width, impl.chainBuffers.width());
    const int32_t side = int32_t(std::min(width, height));
    const int32_t left = (int32_t(width) - side) / 2;
    EXPECT_EQ(impl.shownRect.x, left);
    EXPECT_EQ(impl.shownRect.width, side);
    const auto at = [&](double x, double y) {
        return size_t(left + (x + 0.5) * side / 32.0) + size_t((y + 0.5) * side / 16.0) * width;
    };
    // Mid-grey film (luma 128 in the limited range: about 130), not the console's magenta;
    // black beside it.
    for (const auto& [x, y] : {std::pair{16.0, 8.0}, std::pair{0.0, 0.0}, std::pair{31.0, 15.0}}) {
        const uint32_t p = pixels[at(x, y)];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(double(channel(p, shift)), 130.0, 3.0) << x << "," << y;
    }
    if (left > 2) {
        EXPECT_EQ(pixels[size_t(side / 2) * width + 1] & 0xFFFFFFu, 0u);
    }

    // The game's pixels drawn over the film are kept over it.
    drawOver();
    presentFrame(*renderer, 4);
    EXPECT_EQ(impl.moviePictures, 2u);
    EXPECT_EQ(impl.resolve.movies.vsyncsWithOwnPixels, 1u);
    const uint32_t kept = pixels[at(5, 5)];
    EXPECT_NEAR(double(channel(kept, 16)), 247.0, 6.0); // red 30 of 31
    EXPECT_NEAR(double(channel(kept, 8)), 156.0, 6.0);  // green 19
    EXPECT_NEAR(double(channel(kept, 0)), 148.0, 6.0);  // blue 18
    EXPECT_LT(channel(pixels[at(4, 5)], 16), 8u) << "the kept black pixel";
    EXPECT_NEAR(double(channel(pixels[at(5, 7)], 16)), 130.0, 3.0) << "the film below the kept row";
    EXPECT_EQ(impl.drawFailures, 0u) << impl.drawState.failure;
}

} // namespace
} // namespace qv::test
