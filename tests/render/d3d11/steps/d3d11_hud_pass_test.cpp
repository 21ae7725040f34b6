// The recreated HUD drawn over the composed picture by the Direct3D 11 scan-out, through the
// executor: the HUD's shapes land in the picture's canvas and are cut at its edges.
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame_input.h"
#include "render/hud/hud_square_title.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::SquareHudTitle;

class D3D11HudPassTest : public D3D11RendererFixture {
protected:
    FrameInput consoleFrame(uint64_t number)
    {
        FrameInput input;
        input.frame = number;
        input.gpu = &gpu;
        input.capture = &capture;
        return input;
    }

    Gpu gpu;
    SceneCapture capture;
    SquareHudTitle title;
};

TEST_F(D3D11HudPassTest, TheHudIsDrawnOverThePictureAndCutAtItsCanvas)
{
    gpu.publishedDisplay.width = 320;
    gpu.publishedDisplay.height = 240;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    const plat::Rect before = window.rect();
    window.moveTo({before.left, before.top, before.right + 100, before.bottom});
    renderer->takeFrame(consoleFrame(1));
    renderer->present(PresentAsk{});
    ASSERT_GT(D3D11HubProbe::chain(impl).buffer().width, 320u);

    D3D11HubProbe::options(impl).hudMode = LayerMode::advanced;
    D3D11HubProbe::options(impl).hudSamples = 1;
    EXPECT_EQ(impl.startHudOverlay(), "");
    renderer->takeFrame(consoleFrame(2));
    HudStage& hud = D3D11HubProbe::scene(impl).hud;
    hud.title = &title;
    hud.recreated = true;
    hud.keep({{1}, 2, 2});
    // A square past every edge of the canvas, and a small one inside it.
    title.x0 = -40.0f;
    title.y0 = 200.0f;
    title.x1 = 400.0f;
    title.y1 = 300.0f;
    renderer->present(PresentAsk{});
    EXPECT_EQ(D3D11HubProbe::hud(impl).passes(), 1u);
    // The report tells the pass's own triangles and planes.
    const D3D11HudRenderer::Stats& drawn = D3D11HubProbe::hud(impl).overlay().stats();
    EXPECT_GT(drawn.triangles, 0u);
    const std::string planes = std::to_string(drawn.triangles) + " triangles at " + std::to_string(drawn.width) + "x" +
                               std::to_string(drawn.height) + ", " + std::to_string(drawn.samples) + "x multisampled";
    EXPECT_NE(renderer->info("").find(planes), std::string::npos) << renderer->info("");

    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(impl.readSourcePicture(pixels, width, height));
    const int32_t left = D3D11HubProbe::pictureX(impl), top = D3D11HubProbe::pictureY(impl);
    const int32_t right = left + D3D11HubProbe::pictureWidth(impl), bottom = top + D3D11HubProbe::pictureHeight(impl);
    ASSERT_GT(left, 0);
    ASSERT_EQ(bottom, int32_t(height));
    // The square's top edge, console line 200, in output rows.
    const int32_t edge = top + 200 * D3D11HubProbe::pictureHeight(impl) / 240;
    const auto at = [&](int32_t x, int32_t y) { return pixels[size_t(y) * width + size_t(x)] & 0xFFFFFFu; };
    // Over the picture's bottom rows the square is white; beside the picture, in the bands
    // the canvas leaves, and above the square nothing is drawn.
    EXPECT_EQ(at(left, edge + 2), 0xFFFFFFu);
    EXPECT_EQ(at(right - 1, bottom - 1), 0xFFFFFFu);
    EXPECT_EQ(at(left - 1, edge + 2), 0u);
    EXPECT_EQ(at(right, edge + 2), 0u);
    EXPECT_EQ(at(left + 100, edge - 2), 0u);
}

} // namespace
} // namespace qv
