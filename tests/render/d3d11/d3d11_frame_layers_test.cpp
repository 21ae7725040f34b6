// The frame's layers collected in the layer plane while the sun's layer effects want them:
// the plane bound beside the mirror, cleared whole only after a frame that did not collect.
#include "render/d3d11/d3d11_impl.h"
#include "renderer_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11FrameLayersTest = D3D11RendererFixture;

TEST_F(D3D11FrameLayersTest, TheLayerPlaneIsCollectedWhileTheLayerEffectsWantIt)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    ConsoleFrameBuilder& builder = impl.builder;
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    builder.addRect(10, 10, 50, 40, 0, 0, 0, 0, 0xFF00FF00u);
    builder.closeBatch();
    impl.worldRect = {0, 0, 320, 240};

    // The draw's targets, and the frame's collected flags and clear.
    const auto drawFrame = [&](bool wanted) {
        impl.showStages.layer = wanted;
        impl.context->takeRecords();
        impl.drawFrame();
        for (const gfx::D3d11Record& record : impl.context->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw)
                return record.state.renderTargets[1].get();
        return static_cast<gfx::D3d11RenderTargetView*>(nullptr);
    };

    gfx::D3d11RenderTargetView* drawnInto = drawFrame(true);
    ASSERT_TRUE(impl.layerPlanes.layerTarget);
    EXPECT_EQ(drawnInto, impl.layerPlanes.layerTarget.get());
    EXPECT_TRUE(impl.layerCollected);
    EXPECT_EQ(impl.wholeLayerClears, 1u);
    EXPECT_EQ(std::string(impl.layerClear), "whole, because the plane was not collected last frame");

    drawnInto = drawFrame(true);
    EXPECT_EQ(drawnInto, impl.layerPlanes.layerTarget.get());
    EXPECT_EQ(impl.wholeLayerClears, 1u);
    EXPECT_EQ(std::string(impl.layerClear), "over the rectangle this frame drew into");

    EXPECT_EQ(drawFrame(false), nullptr);
    EXPECT_FALSE(impl.layerCollected);
    EXPECT_EQ(std::string(impl.layerClear), "not at all - the plane was not collected");

    drawFrame(true);
    EXPECT_EQ(impl.wholeLayerClears, 2u) << "after a frame that did not collect";
}

} // namespace
} // namespace qv
