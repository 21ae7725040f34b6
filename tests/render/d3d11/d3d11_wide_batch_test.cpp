// A 2D batch drawn into a widened picture over the executor: a fill spanning the display's
// columns edge to edge is stretched over the whole picture; a sprite inside them is drawn
// where the console drew it; the title's rules repeat a draw across the picture's sides and
// stretch another over the picture's rows, and a rule naming a texture takes only its draws.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/frame/console_rect_batch.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

// A started renderer whose mirror is made.
class D3D11WideBatchTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        renderer->impl().setupTargets();
        ASSERT_TRUE(D3D11HubProbe::planes(renderer->impl()).made().mirror);
    }
    std::unique_ptr<D3D11Renderer> renderer;
};

// The 320 x 240 display on the 1024 x 512 mirror, widened twice over: its columns land at
// 256..768 and the picture's at 0..1024.
DisplayMap widenedMirror()
{
    DisplayMap wide;
    wide.originX = -160.0f;
    wide.width = 640.0f;
    wide.height = 240.0f;
    wide.scaleX = 1024.0f / 640.0f;
    wide.scaleY = 512.0f / 240.0f;
    wide.spanLeft = 0.0f;
    wide.spanRight = 320.0f;
    return wide;
}

// Clips the builder's batches to the drawing area, the display, as the game's draws are.
void clipToDisplay(ConsoleFrameBuilder& builder)
{
    for (ConsoleBatch& batch : builder.batches) {
        const int32_t area[4] = {0, 0, 320, 240};
        std::memcpy(batch.clip, area, sizeof area);
    }
}

// Draws the builder's batches into the mirror through the widened map.
void drawWidened(D3D11Renderer::Impl& impl, const DisplayMap& wide)
{
    impl.bindConsoleState();
    impl.uploadVertices();
    D3D11HubProbe::consoleView(impl) = wide;
    const gfx::D3d11Viewport viewport{0.0f, 0.0f, 1024.0f, 512.0f, 0.0f, 1.0f};
    D3D11HubProbe::context(impl)->setViewports(1, &viewport);
    impl.setFrameConstants(wide);
    for (const ConsoleBatch& batch : D3D11HubProbe::builder(impl).batches)
        impl.drawBatch(batch);
}

// The mirror read back, its pixels looked up at console positions of the widened map.
struct WidenedPicture {
    WidenedPicture(D3D11Renderer::Impl& impl, const DisplayMap& wide)
        : wide(wide), bytes(test::readBackLevel0(*D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl),
                                                 *D3D11HubProbe::planes(impl).made().mirror, 4))
    {}
    uint32_t at(float x, float y) const
    {
        const uint32_t column = uint32_t((x - wide.originX) * wide.scaleX);
        const uint32_t row = uint32_t((y - wide.originY) * wide.scaleY);
        uint32_t pixel = 0;
        std::memcpy(&pixel, bytes.data() + (size_t(row) * 1024 + column) * 4, 4);
        return pixel & 0xFFFFFFu;
    }
    DisplayMap wide;
    std::vector<uint8_t> bytes;
};

TEST_F(D3D11WideBatchTest, AnEdgeToEdgeFillIsStretchedOverTheWidenedPicture)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    const DisplayMap wide = widenedMirror();

    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 0, 0, 320, 100, 0xFF0000FFu);     // red, edge to edge
    test::addFillBatch(builder, 100, 150, 140, 190, 0xFF00FF00u); // green, inside
    drawWidened(impl, wide);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.stretched, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.centre, 1u);

    // Read at the mirror's own pixels.
    const std::vector<uint8_t> bytes = WidenedPicture(impl, wide).bytes;
    const auto at = [&](uint32_t x, uint32_t y) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, bytes.data() + (size_t(y) * 1024 + x) * 4, 4);
        return pixel & 0xFFFFFFu;
    };
    // Red across the whole width, down to 100 console lines (213 rows).
    for (uint32_t x : {4u, 200u, 512u, 900u, 1020u})
        EXPECT_EQ(at(x, 100), 0xFF0000u) << x;
    EXPECT_NE(at(512, 250), 0xFF0000u);
    // Green where the widened map puts console x 100..140: 416..480.
    EXPECT_EQ(at(448, 360), 0x00FF00u);
    EXPECT_NE(at(300, 360), 0x00FF00u);
}

TEST_F(D3D11WideBatchTest, TheTitlesRulesRepeatADrawAcrossThePictureAndStretchOneOverItsRows)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    const DisplayMap wide = widenedMirror();

    // Draws of 40 x 20 are repeated; draws of 30 x 30 stretched over the picture's rows.
    D3D11HubProbe::scene(impl).wide.rules = {{0, 40, 20, -1, 0, 0, 0, 4, WideView::Rows::asDrawn},
                                             {0, 30, 30, -1, 0, 0, 0, 0, WideView::Rows::stretch}};
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 100, 20, 140, 40, 0xFFFF0000u);   // blue, repeated
    test::addFillBatch(builder, 200, 150, 230, 180, 0xFF00FF00u); // green, stretched down
    clipToDisplay(builder);
    drawWidened(impl, wide);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.repeated, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.anchored, 2u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.pastEdge, 10u) << "five copies on each side";

    const WidenedPicture picture(impl, wide);
    const auto at = [&picture](float x, float y) { return picture.at(x, y); };
    // The game's own and its copies a width apart, out to both edges of the picture; none
    // over the display between.
    for (float x : {120.0f, -140.0f, -100.0f, -20.0f, 320.0f, 400.0f, 470.0f})
        EXPECT_EQ(at(x, 30), 0x0000FFu) << x;
    for (float x : {40.0f, 80.0f, 180.0f, 260.0f})
        EXPECT_NE(at(x, 30), 0x0000FFu) << x;
    // The green square down the picture's whole height at its own columns.
    for (float y : {1.0f, 60.0f, 165.0f, 239.0f})
        EXPECT_EQ(at(215, y), 0x00FF00u) << y;
    EXPECT_NE(at(190, 165), 0x00FF00u);
}

// A rule that names a texture by tex= takes only the draws whose texels come from the upload
// of that key, the key texture dumps name the texture by; a draw of the same size from other
// texels is drawn where the console drew it.
TEST_F(D3D11WideBatchTest, ARuleNamingATextureTakesOnlyTheDrawsOfItsTexels)
{
    D3D11Renderer::Impl& impl = renderer->impl();
    const DisplayMap wide = widenedMirror();

    D3D11HubProbe::scene(impl).wide.rules = {{0x1A2B, 40, 20, -1, 0, 0, 0, 1, WideView::Rows::asDrawn}};
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    test::addFillBatch(builder, 100, 20, 140, 40, 0xFFFF0000u).texelsKey = 0x1A2B;   // blue, its texels
    test::addFillBatch(builder, 100, 100, 140, 120, 0xFF00FF00u).texelsKey = 0x1A2C; // green, others
    clipToDisplay(builder);
    drawWidened(impl, wide);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.anchored, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.left, 1u);
    EXPECT_EQ(D3D11HubProbe::scene(impl).wide.centre, 1u);

    const WidenedPicture picture(impl, wide);
    const auto at = [&picture](float x, float y) { return picture.at(x, y); };
    // The named draw carried with the display's left edge to the picture's (console x 100..140
    // at -60..-20); the other where the console drew it.
    EXPECT_EQ(at(-40, 30), 0x0000FFu);
    EXPECT_NE(at(120, 30), 0x0000FFu);
    EXPECT_EQ(at(120, 110), 0x00FF00u);
    EXPECT_NE(at(-40, 110), 0x00FF00u);
}

} // namespace
} // namespace qv
