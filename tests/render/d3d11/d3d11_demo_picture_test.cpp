// The demo disc's race drawn by the modern mode at twice the console's resolution through
// the executor, against the console's own picture scaled up.
#include "render/d3d11/d3d11_impl.h"
#include "render/frame/demo_race.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

using D3D11DemoPictureTest = D3D11RendererFixture;

TEST_F(D3D11DemoPictureTest, TheRaceAtTwiceTheConsolesResolutionLooksLikeTheConsolesPicture)
{
    test::DemoRace race;
    std::string reason;
    ASSERT_TRUE(race.boot(reason)) << reason;

    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.options.internalScale = 2;
    ASSERT_TRUE(impl.createPlanes(&reason)) << reason;

    double lowest = 99.0;
    double lowestWithinAPixel = 99.0;
    uint64_t compared = 0;
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        // On the throttle after ten frames.
        ASSERT_TRUE(race.run(frame > 10 ? uint16_t(1 << 14) : 0)) << race.console.sys.cpu.errorText;
        FrameInput input = race.input(frame);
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
        race.console.sys.gpu.displayToXrgb(shown, shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, 320u);
        ASSERT_EQ(shownHeight, 240);
        const double psnr = test::psnrAgainstConsole(modern, width, height, shown, shownWidth, 2);
        const double atSamples = test::psnrAgainstConsole(modern, width, height, shown, shownWidth, 2, 2);
        const double withinAPixel = test::psnrWithinAConsolePixel(modern, width, height, shown, shownWidth,
                                                                  uint32_t(shownHeight), 2);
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
