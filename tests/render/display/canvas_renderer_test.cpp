#include "render/display/canvas_renderer.h"

#include "platform/window_fake.h"
#include "render/frame_input.h"
#include "vram_pattern.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The scaling word as a test sets it.
struct ScalingWord final : CanvasOptions {
    std::string word = "integer";
    std::string scaling() const override { return word; }
};

// A window that lends its pixels, rows wider than the client area, filled with a mark
// until drawn; the test says whether they keep what was shown.
struct LendingWindow final : plat::FakeWindow {
    static constexpr uint32_t mark = 0x5A5A5A5Au;
    std::vector<uint32_t> pixels;
    int32_t pitch = 0;
    bool kept = false;
    uint32_t shows = 0;

    bool lendPicture(plat::LentPicture& lent) override
    {
        pitch = clientWidth + 7;
        if (!kept)
            pixels.assign(size_t(pitch) * size_t(clientHeight), mark);
        lent = {pixels.data(), clientWidth, clientHeight, pitch, kept};
        return true;
    }
    void showLentPicture() override
    {
        kept = true;
        ++shows;
    }
    uint32_t pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(pitch) + size_t(x)]; }
};

template <class Window>
struct CanvasIn {
    Gpu gpu;
    Window window;
    ScalingWord* options = new ScalingWord;
    CanvasRenderer renderer{std::unique_ptr<const CanvasOptions>(options)};

    explicit CanvasIn(int32_t width, int32_t height, const char* scaling = nullptr)
    {
        test::drawPattern(gpu);
        window.clientWidth = width;
        window.clientHeight = height;
        if (scaling)
            options->word = scaling;
        std::string reason;
        EXPECT_TRUE(renderer.start(&window, reason)) << reason;
    }

    void frame()
    {
        FrameInput input;
        input.gpu = &gpu;
        renderer.takeFrame(input);
        renderer.present({});
    }
};
using Canvas = CanvasIn<plat::FakeWindow>;

TEST(CanvasRendererTest, IntegerPlacesFourTimesTheRasterInTheMiddle)
{
    Canvas c(1920, 1080);
    c.frame();
    const CanvasPlacement& p = c.renderer.placement();
    EXPECT_EQ(p.frame.width, 1280);
    EXPECT_EQ(p.frame.height, 960);
    EXPECT_EQ(p.frame.x, 320);
    EXPECT_EQ(p.frame.y, 60);
    EXPECT_EQ(p.xScale, 4.0f);
    EXPECT_EQ(p.yScale, 4.0f);
    EXPECT_EQ(p.scaler.down.mixed, 0u);
    EXPECT_EQ(p.scaler.across.mixed, 0u);
    const plat::Surface& shown = c.window.shownPicture;
    ASSERT_EQ(shown.width(), 1920);
    ASSERT_EQ(shown.height(), 1080);
    for (int32_t y = 0; y < 1080; ++y)
        for (int32_t x = 0; x < 1920; ++x) {
            uint32_t expect = 0xFF000000u;
            if (x >= 320 && x < 1600 && y >= 60 && y < 1020)
                expect |= test::patternXrgb(uint32_t(x - 320) / 4, uint32_t(y - 60) / 4);
            ASSERT_EQ(shown.pixel(x, y), expect) << x << "," << y;
        }
}

// In fill mode at 4.5 window pixels a raster pixel, the fifth of every nine destination
// pixels takes half of each neighbour; the others take one source pixel.
struct Tap {
    uint32_t at;
    bool mixed;
};

Tap fillTap(int32_t i)
{
    const uint32_t base = uint32_t(i / 9) * 2;
    const int32_t k = i % 9;
    return k < 4 ? Tap{base, false} : k == 4 ? Tap{base, true} : Tap{base + 1, false};
}

uint32_t expectedFill(int32_t x, int32_t y)
{
    const Tap col = fillTap(x), row = fillTap(y);
    const auto across = [&](uint32_t r) {
        const uint32_t a = test::patternXrgb(col.at, r);
        return col.mixed ? mixLinear(a, test::patternXrgb(col.at + 1, r), 128) : a;
    };
    const uint32_t top = across(row.at);
    return row.mixed ? mixLinear(top, across(row.at + 1), 128) : top;
}

TEST(CanvasRendererTest, FillMixesEveryNinthPixelFromTwoInLinearLight)
{
    Canvas c(1920, 1080, "fill");
    c.frame();
    const CanvasPlacement& p = c.renderer.placement();
    EXPECT_EQ(p.frame.width, 1440);
    EXPECT_EQ(p.frame.height, 1080);
    EXPECT_EQ(p.frame.x, 240);
    EXPECT_EQ(p.frame.y, 0);
    EXPECT_EQ(p.xScale, 4.5f);
    EXPECT_EQ(p.yScale, 4.5f);
    EXPECT_EQ(p.scaler.down.mixed, 120u);
    EXPECT_EQ(p.scaler.across.mixed, 160u);
    const plat::Surface& shown = c.window.shownPicture;
    for (int32_t y = 0; y < 1080; ++y)
        for (int32_t x = 0; x < 1920; ++x) {
            uint32_t expect = 0xFF000000u;
            if (x >= 240 && x < 1680)
                expect |= expectedFill(x - 240, y);
            ASSERT_EQ(shown.pixel(x, y), expect) << x << "," << y;
        }
    const std::string info = c.renderer.info("");
    EXPECT_NE(info.find("canvas: raster 320x240 on a window 1920x1080\n"
                        "frame: 1440x1080 at (240,0), 4.500 x 4.500 window pixels a raster pixel\n"
                        "scaling: fill - 120 of 1080 rows and 160 of 1440 columns mixed from two\n"
                        "compose: "),
              std::string::npos)
        << info;
}

TEST(CanvasRendererTest, LinearMixOfBlackAndWhiteIsTheSrgbOfHalfLight)
{
    EXPECT_EQ(mixLinear(0xAAFFFFFFu, 0x00000000u, 128), 0xAABCBCBCu);
    EXPECT_EQ(mixLinear(0x00123456u, 0x00FFFFFFu, 256), 0x00123456u);
}

TEST(CanvasRendererTest, AWindowShorterThanTheRasterClipsIt)
{
    Canvas c(300, 200);
    c.frame();
    const CanvasPlacement& p = c.renderer.placement();
    EXPECT_EQ(p.frame.height, 240);
    EXPECT_EQ(p.frame.width, 320);
    EXPECT_EQ(p.frame.x, -10);
    EXPECT_EQ(p.frame.y, -20);
    const plat::Surface& shown = c.window.shownPicture;
    ASSERT_EQ(shown.width(), 300);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 300; ++x)
            ASSERT_EQ(shown.pixel(x, y), 0xFF000000u | test::patternXrgb(uint32_t(x + 10), uint32_t(y + 20)));
}

TEST(CanvasRendererTest, AnUnchangedRasterIsNotComposedAgain)
{
    Canvas c(640, 480);
    c.frame();
    c.frame();
    EXPECT_NE(c.renderer.info("").find("mean over 1 frames since the placement changed (CPU); 1 more showed the same"),
              std::string::npos);
    c.gpu.vram.at(0, 0) ^= 0x7FFF;
    c.frame();
    EXPECT_NE(c.renderer.info("").find("over 2 frames since the placement changed (CPU); 1 more"), std::string::npos);
    EXPECT_EQ(c.window.shownPicture.pixel(0, 0), 0xFF000000u | (test::patternXrgb(0, 0) ^ 0xF8F8F8u));
    c.window.clientWidth = 800;
    c.window.clientHeight = 600;
    c.frame();
    EXPECT_NE(c.renderer.info("").find("over 1 frames since the placement changed (CPU); 0 more"), std::string::npos);
}

// Drawing straight into the window's lent pixels shows what presenting a picture shows,
// when the raster changes, when only the window's pixels were lost, and in what is read
// back; the pixels past the client area's width are left alone.
TEST(CanvasRendererTest, LentPixelsShowWhatAPresentedPictureShows)
{
    struct Case {
        int32_t width;
        int32_t height;
        const char* scaling;
    };
    const Case cases[] = {{1920, 1080, "integer"}, {1920, 1080, "fill"},  {300, 200, "integer"},
                          {641, 479, "fill"},      {800, 600, "integer"}, {1000, 1000, "fill"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " " << k.scaling);
        Canvas presented(k.width, k.height, k.scaling);
        CanvasIn<LendingWindow> lending(k.width, k.height, k.scaling);
        const auto expectSame = [&](const char* when) {
            SCOPED_TRACE(when);
            const plat::Surface& shown = presented.window.shownPicture;
            for (int32_t y = 0; y < k.height; ++y) {
                for (int32_t x = 0; x < k.width; ++x)
                    ASSERT_EQ(lending.window.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
                for (int32_t x = k.width; x < lending.window.pitch; ++x)
                    ASSERT_EQ(lending.window.pixel(x, y), LendingWindow::mark) << x << "," << y;
            }
        };
        presented.frame();
        lending.frame();
        expectSame("first frame");
        for (Gpu* gpu : {&presented.gpu, &lending.gpu}) {
            gpu->vram.at(5, 9) ^= 0x7FFF;
            gpu->vram.at(319, 239) ^= 0x1234;
        }
        presented.frame();
        lending.frame();
        expectSame("a changed raster");
        lending.window.kept = false;
        lending.frame();
        expectSame("the same raster into pixels that were lost");
        EXPECT_EQ(lending.window.shows, 3u);

        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(lending.renderer.readPicture(pixels, width, height));
        ASSERT_EQ(width, uint32_t(k.width));
        ASSERT_EQ(height, uint32_t(k.height));
        for (int32_t y = 0; y < k.height; ++y)
            for (int32_t x = 0; x < k.width; ++x)
                ASSERT_EQ(pixels[size_t(y) * width + size_t(x)], presented.window.shownPicture.pixel(x, y) & 0xFFFFFFu)
                    << x << "," << y;
    }
}

TEST(CanvasRendererTest, ScalingWordsAreReadLooselyAndABadOneWarnedOnce)
{
    Canvas c(1920, 1080, " Fill\t");
    c.frame();
    EXPECT_TRUE(c.renderer.placement().fill);

    c.options->word = "stretch";
    testing::internal::CaptureStdout();
    c.frame();
    c.frame();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "canvas: display.scaling 'stretch' is not integer or fill; using integer\n");
    EXPECT_FALSE(c.renderer.placement().fill);
    EXPECT_NE(
        c.renderer.info("").find("scaling: integer, since display.scaling is not a word this build knows: stretch - "),
        std::string::npos);
}

TEST(CanvasRendererTest, WithoutAWindowTheFrameIsComposedAtFourThirdsOfItsHeight)
{
    Gpu gpu;
    test::drawPattern(gpu);
    CanvasRenderer renderer(std::make_unique<ScalingWord>());
    FrameInput input;
    input.gpu = &gpu;
    renderer.takeFrame(input);
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer.readPicture(pixels, width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_EQ(pixels[5 * 320 + 7], test::patternXrgb(7, 5));
}

} // namespace
} // namespace qv
