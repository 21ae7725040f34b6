// The demo disc's race drawn by the modern mode at twice the console's resolution through
// the executor, against the console's own picture scaled up.
#include "console/demo_intro.h"
#include "console/guest_console.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/frame_input.h"
#include "renderer_fixture.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

using D3D11DemoPictureTest = D3D11RendererFixture;

// The peak signal-to-noise ratio of the modern picture (width x height) against the
// console's picture of half its size taken up by two in each direction, over red, green
// and blue: over every pixel, or (`step` 2) only over the pixels at the console's own
// sample points, the first of each two by two.
double psnrAgainstDoubled(const std::vector<uint32_t>& modern, uint32_t width, uint32_t height,
                          const std::vector<uint32_t>& console, uint32_t consoleWidth, uint32_t step = 1)
{
    double squares = 0.0;
    double count = 0.0;
    for (uint32_t y = 0; y < height; y += step)
        for (uint32_t x = 0; x < width; x += step) {
            count += 1.0;
            const uint32_t a = modern[size_t(y) * width + x];
            const uint32_t b = console[size_t(y / 2) * consoleWidth + x / 2];
            for (const int shift : {0, 8, 16}) {
                const double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
                squares += d * d;
            }
        }
    const double mse = squares / (3.0 * count);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The same over every pixel, each against the nearest colour of the console's pixels within
// one of its own (the nine around the one under it): the picture as the console's up to where
// the exact projection of a 3D corner and the console's whole pixel part.
double psnrWithinAPixel(const std::vector<uint32_t>& modern, uint32_t width, uint32_t height,
                        const std::vector<uint32_t>& console, uint32_t consoleWidth, uint32_t consoleHeight)
{
    double squares = 0.0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t a = modern[size_t(y) * width + x];
            double nearest = 1e30;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int cx = int(x / 2) + dx, cy = int(y / 2) + dy;
                    if (cx < 0 || cy < 0 || cx >= int(consoleWidth) || cy >= int(consoleHeight))
                        continue;
                    const uint32_t b = console[size_t(cy) * consoleWidth + size_t(cx)];
                    double d2 = 0.0;
                    for (const int shift : {0, 8, 16}) {
                        const double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
                        d2 += d * d;
                    }
                    nearest = std::min(nearest, d2);
                }
            squares += nearest;
        }
    const double mse = squares / (3.0 * width * height);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(D3D11DemoPictureTest, TheRaceAtTwiceTheConsolesResolutionLooksLikeTheConsolesPicture)
{
    test::GuestConsole console;
    auto capture = std::make_unique<SceneCapture>();
    console.sys.attachCapture(*capture);
    std::string reason;
    ASSERT_TRUE(console.boot(QV_DEMO_DISC, reason)) << reason;
    test::skipDemoIntro(console);

    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.options.internalScale = 2;
    ASSERT_TRUE(impl.createPlanes(&reason)) << reason;

    double lowest = 99.0;
    double lowestWithinAPixel = 99.0;
    uint64_t compared = 0;
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        console.sys.pad.buttons = frame > 10 ? uint16_t(1 << 14) : 0; // on the throttle after ten frames
        ASSERT_TRUE(console.runFrames(1)) << console.sys.cpu.errorText;
        FrameInput input;
        input.frame = frame;
        input.gpu = &console.sys.gpu;
        input.capture = capture.get();
        input.offscreen = true;
        input.hostUiWidth = 640;
        input.hostUiHeight = 480;
        renderer->takeFrame(input);
        renderer->present(PresentAsk{});
        if (frame % 10 != 0)
            continue;
        std::vector<uint32_t> modern;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(modern, width, height));
        ASSERT_EQ(width, 640u);
        ASSERT_EQ(height, 480u);
        std::vector<uint32_t> shown;
        uint32_t shownWidth = 0;
        int32_t shownHeight = 0;
        console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, 320u);
        ASSERT_EQ(shownHeight, 240);
        const double psnr = psnrAgainstDoubled(modern, width, height, shown, shownWidth);
        const double atSamples = psnrAgainstDoubled(modern, width, height, shown, shownWidth, 2);
        const double withinAPixel = psnrWithinAPixel(modern, width, height, shown, shownWidth, uint32_t(shownHeight));
        std::printf("frame %llu: %.2f dB, %.2f dB at the console's sample points, %.2f dB within a pixel\n",
                    static_cast<unsigned long long>(frame), psnr, atSamples, withinAPixel);
        lowest = std::min(lowest, psnr);
        lowestWithinAPixel = std::min(lowestWithinAPixel, withinAPixel);
        ++compared;
    }
    EXPECT_EQ(compared, 4u);
    // The world's draws are 3D: each corner sits at the exact projection of its GTE record,
    // which parts from the console's whole pixel by up to a pixel or two (the console cuts the
    // view coordinates and the screen position down), so the slanted edges and the walls'
    // texel rows fall between the console's pixels; within a pixel the pictures agree but for
    // true colour. A 3D corner drawn without its drawing offset (the other buffer's world over
    // the shown one) falls to about 10 dB, and one moved by the 2D corners' half pixel to 31.
    EXPECT_GE(lowest, 19.5);
    EXPECT_GE(lowestWithinAPixel, 32.5);
    EXPECT_GT(impl.framesBuilt, 30u) << "the frames after the first are built in sequence";
    EXPECT_EQ(impl.reseeds, 1u);
}

} // namespace
} // namespace qv
