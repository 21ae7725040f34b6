// A 2D batch drawn into a widened picture over the executor: a fill spanning the display's
// columns edge to edge is stretched over the whole picture; a sprite inside them is drawn
// where the console drew it.
#include "console_rect_batch.h"
#include "render/d3d11/d3d11_impl.h"
#include "renderer_fixture.h"
#include "world_read_back.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11WideBatchTest = D3D11RendererFixture;

TEST_F(D3D11WideBatchTest, AnEdgeToEdgeFillIsStretchedOverTheWidenedPicture)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    ASSERT_TRUE(impl.planes.mirror);

    // The 320 x 240 display on the 1024 x 512 mirror, widened twice over: its columns land
    // at 256..768 and the picture's at 0..1024.
    DisplayMap wide;
    wide.originX = -160.0f;
    wide.width = 640.0f;
    wide.height = 240.0f;
    wide.scaleX = 1024.0f / 640.0f;
    wide.scaleY = 512.0f / 240.0f;
    wide.spanLeft = 0.0f;
    wide.spanRight = 320.0f;

    ConsoleFrameBuilder& builder = impl.builder;
    test::addFillBatch(builder, 0, 0, 320, 100, 0xFF0000FFu);     // red, edge to edge
    test::addFillBatch(builder, 100, 150, 140, 190, 0xFF00FF00u); // green, inside

    impl.bindConsoleState();
    impl.uploadVertices();
    impl.consoleView = wide;
    const gfx::D3d11Viewport viewport{0.0f, 0.0f, 1024.0f, 512.0f, 0.0f, 1.0f};
    impl.context->setViewports(1, &viewport);
    impl.setFrameConstants(wide);
    for (const ConsoleBatch& batch : builder.batches)
        impl.drawBatch(batch);
    EXPECT_EQ(impl.scene.wide.stretched, 1u);
    EXPECT_EQ(impl.scene.wide.centre, 1u);

    const std::vector<uint8_t> bytes = test::readBackLevel0(*impl.device, *impl.context, *impl.planes.mirror, 4);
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

} // namespace
} // namespace qv
