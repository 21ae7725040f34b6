// The scan-out over the executor: a window some whole times the display's size shows the
// console's display rectangle texel for texel, wherever in video memory the display starts,
// to the rectangle's last row and column; what the host reads back is the frame presented
// last, black where the picture is not, and without the host's interface over it.
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/display/vram_pattern.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace qv {
namespace {

class D3D11ScanOutTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 1280, 960, reason)) << reason;
    }
};

TEST_F(D3D11ScanOutTest, TheWindowShowsTheDisplayRectangleWhereverItStarts)
{
    struct Case {
        const char* name;
        uint32_t x, y;
    };
    // The origin, the race's second buffer below it, and one whose columns and rows both
    // start off the origin, its last column at the memory's right edge.
    const Case cases[] = {{"at the origin", 0, 0}, {"the lower buffer", 0, 256}, {"right and down", 704, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gpu console;
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x)
                console.vram.at(c.x + x, c.y + y) = test::patternPixel(x, y);
        GpuDisplayState& display = console.publishedDisplay;
        display.enabled = true;
        display.startX = uint16_t(c.x);
        display.startY = uint16_t(c.y);
        display.width = 320;
        display.height = 240;
        SceneCapture capture;
        auto renderer = make();
        start(*renderer);
        for (uint64_t frame = 1; frame <= 2; ++frame) {
            FrameInput input;
            input.frame = frame;
            input.gpu = &console;
            input.capture = &capture;
            renderer->takeFrame(input);
            renderer->present(PresentAsk{});
        }
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(renderer->readPicture(pixels, width, height));
        // Where the scan-out put the picture: a whole multiple of the display, so that each
        // window pixel shows one texel.
        const D3D11Renderer::Impl& impl = renderer->impl();
        const int32_t scale = D3D11HubProbe::pictureWidth(impl) / 320;
        ASSERT_GE(scale, 2);
        ASSERT_EQ(D3D11HubProbe::pictureWidth(impl), 320 * scale);
        ASSERT_EQ(D3D11HubProbe::pictureHeight(impl), 240 * scale);
        ASSERT_GE(D3D11HubProbe::pictureX(impl), 0);
        ASSERT_GE(D3D11HubProbe::pictureY(impl), 0);
        ASSERT_LE(uint32_t(D3D11HubProbe::pictureX(impl) + D3D11HubProbe::pictureWidth(impl)), width);
        ASSERT_LE(uint32_t(D3D11HubProbe::pictureY(impl) + D3D11HubProbe::pictureHeight(impl)), height);
        uint32_t wrong = 0;
        for (int32_t y = 0; y < D3D11HubProbe::pictureHeight(impl); ++y)
            for (int32_t x = 0; x < D3D11HubProbe::pictureWidth(impl); ++x) {
                const uint32_t shown = pixels[size_t(D3D11HubProbe::pictureY(impl) + y) * width +
                                              size_t(D3D11HubProbe::pictureX(impl) + x)] &
                                       0xFFFFFFu;
                const uint32_t texel = test::patternXrgb(uint32_t(x / scale), uint32_t(y / scale));
                if (shown != texel && wrong++ < 4)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << shown << " for " << texel;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// Video memory's two display buffers, as the race draws them, each holding the pattern moved
// its own number of texels along, so that each frame's picture differs from the one before.
constexpr uint32_t kBufferShift[2] = {5, 11};

void drawBuffers(Gpu& console)
{
    for (uint32_t buffer = 0; buffer < 2; ++buffer)
        for (uint32_t y = 0; y < 240; ++y)
            for (uint32_t x = 0; x < 320; ++x)
                console.vram.at(x, buffer * 256 + y) = test::patternPixel(x + kBufferShift[buffer], y);
}

void showBuffer(Gpu& console, uint32_t buffer)
{
    GpuDisplayState& display = console.publishedDisplay;
    display.enabled = true;
    display.startX = 0;
    display.startY = uint16_t(buffer * 256);
    display.width = 320;
    display.height = 240;
}

// The pixels of the read-back outside the picture's rectangle that are not black, and those
// inside that do not show the shifted pattern, each window pixel a texel at the picture's scale.
struct PictureCheck {
    uint32_t outsideLit = 0;
    uint32_t insideWrong = 0;
};

PictureCheck checkPicture(const D3D11Renderer::Impl& impl, const std::vector<uint32_t>& pixels, uint32_t width,
                          uint32_t height, uint32_t shift)
{
    PictureCheck check;
    const int32_t scale = std::max(D3D11HubProbe::pictureWidth(impl) / 320, 1);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t shown = pixels[size_t(y) * width + x] & 0xFFFFFFu;
            const int32_t px = int32_t(x) - D3D11HubProbe::pictureX(impl),
                          py = int32_t(y) - D3D11HubProbe::pictureY(impl);
            if (px < 0 || py < 0 || px >= D3D11HubProbe::pictureWidth(impl) || py >= D3D11HubProbe::pictureHeight(impl))
                check.outsideLit += shown != 0;
            else
                check.insideWrong += shown != test::patternXrgb(uint32_t(px / scale) + shift, uint32_t(py / scale));
        }
    return check;
}

TEST_F(D3D11ScanOutTest, AReadBackIsTheLastFramePresentedBlackAroundItsPicture)
{
    struct Case {
        const char* name;
        // Where the host shows the picture from the second frame on; zero size: the window.
        std::array<int32_t, 4> hostRect;
        // The host's interface drawn over the back buffer, a red fill.
        bool hostInterface;
        // The picture drawn into an output of the host's own, which it fills.
        bool offscreen;
    };
    // The window with the picture inside it; a host rectangle after a frame that filled the
    // window, whose pixels outside the rectangle the next frames must not keep; the host's
    // interface drawn over the picture, which the picture's read-back must not show; and an
    // output the picture fills, drawn without a clear under it.
    const Case cases[] = {{"the window", {0, 0, 0, 0}, false, false},
                          {"a host rectangle after the whole window", {160, 120, 640, 480}, false, false},
                          {"under the host's interface", {0, 0, 0, 0}, true, false},
                          {"an output the picture fills", {0, 0, 0, 0}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gpu console;
        drawBuffers(console);
        SceneCapture capture;
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        for (uint32_t frame = 1; frame <= 3; ++frame) {
            const uint32_t shift = kBufferShift[frame % 2];
            showBuffer(console, frame % 2);
            FrameInput input;
            input.frame = frame;
            input.gpu = &console;
            input.capture = &capture;
            if (frame > 1) {
                input.pictureX = c.hostRect[0];
                input.pictureY = c.hostRect[1];
                input.pictureWidth = c.hostRect[2];
                input.pictureHeight = c.hostRect[3];
            }
            if (c.offscreen) {
                input.offscreen = true;
                input.hostUiWidth = 1280;
                input.hostUiHeight = 960;
            }
            if (c.hostInterface)
                input.drawHostUi = [&impl] {
                    static constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
                    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::chain(impl).buffer().view,
                                                                        kRed);
                };
            renderer->takeFrame(input);
            renderer->present(PresentAsk{});
            // Read twice: the second read is of the same picture.
            for (int read = 0; read < 2; ++read) {
                std::vector<uint32_t> pixels;
                uint32_t width = 0, height = 0;
                ASSERT_TRUE(renderer->readPicture(pixels, width, height));
                ASSERT_EQ(pixels.size(), size_t(width) * height);
                if (c.offscreen)
                    ASSERT_EQ(size_t(D3D11HubProbe::pictureWidth(impl)) * D3D11HubProbe::pictureHeight(impl),
                              pixels.size())
                        << "the output filled";
                const PictureCheck check = checkPicture(impl, pixels, width, height, shift);
                EXPECT_EQ(check.outsideLit, 0u) << "frame " << frame << ", read " << read;
                EXPECT_EQ(check.insideWrong, 0u) << "frame " << frame << ", read " << read;
            }
            if (c.hostInterface) {
                std::vector<uint32_t> window;
                uint32_t width = 0, height = 0;
                ASSERT_TRUE(renderer->readSourcePicture(window, width, height));
                EXPECT_EQ(
                    window[size_t(D3D11HubProbe::pictureY(impl)) * width + size_t(D3D11HubProbe::pictureX(impl))] &
                        0xFFFFFFu,
                    0xFF0000u)
                    << "the window as the host's interface left it";
            }
        }
    }
}

} // namespace
} // namespace qv
