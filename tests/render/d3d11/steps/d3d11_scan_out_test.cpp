// The scan-out over the executor: a window some whole times the display's size shows the
// console's display rectangle texel for texel, wherever in video memory the display starts,
// to the rectangle's last row and column.
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/display/vram_pattern.h"
#include "render/frame_input.h"

#include <gtest/gtest.h>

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
        const int32_t scale = impl.pictureWidth / 320;
        ASSERT_GE(scale, 2);
        ASSERT_EQ(impl.pictureWidth, 320 * scale);
        ASSERT_EQ(impl.pictureHeight, 240 * scale);
        ASSERT_GE(impl.pictureX, 0);
        ASSERT_GE(impl.pictureY, 0);
        ASSERT_LE(uint32_t(impl.pictureX + impl.pictureWidth), width);
        ASSERT_LE(uint32_t(impl.pictureY + impl.pictureHeight), height);
        uint32_t wrong = 0;
        for (int32_t y = 0; y < impl.pictureHeight; ++y)
            for (int32_t x = 0; x < impl.pictureWidth; ++x) {
                const uint32_t shown = pixels[size_t(impl.pictureY + y) * width + size_t(impl.pictureX + x)] &
                                       0xFFFFFFu;
                const uint32_t texel = test::patternXrgb(uint32_t(x / scale), uint32_t(y / scale));
                if (shown != texel && wrong++ < 4)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << shown << " for " << texel;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

} // namespace
} // namespace qv
