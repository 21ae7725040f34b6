// The frame's layers collected in the layer plane while the sun's layer effects want them:
// the plane bound beside the mirror, cleared whole only after a frame that did not collect;
// and the scan-out composing through the post chain when the sun's chain ran.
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

namespace qv {
namespace {

TEST_F(D3D11FrameLayersTest, TheScanOutComposesThroughThePostChainWhenTheSunsChainRan)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    impl.options.sunMode = SunMode::advanced;
    ConsoleFrameBuilder& builder = impl.builder;
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    builder.addRect(10, 10, 50, 40, 0, 0, 0, 0, 0xFF00FF00u);
    builder.closeBatch();

    // The entry points of the scan-out's draws into the back buffer.
    const auto scanOut = [&](const SunShowStages& stages) {
        impl.showStages = stages;
        impl.drawFrame();
        impl.context->takeRecords();
        impl.scanOut();
        std::vector<std::string> programs;
        for (const gfx::D3d11Record& record : impl.context->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw &&
                record.state.renderTargets[0].get() == impl.backBufferView.get()) {
                programs.push_back(record.state.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint);
                EXPECT_EQ(record.state.viewports.at(0).x, float(impl.pictureX));
                EXPECT_EQ(record.state.viewports.at(0).width, float(impl.pictureWidth));
            }
        return programs;
    };
    EXPECT_EQ(scanOut({true, true, false, false}), std::vector<std::string>{"psFinal"});
    EXPECT_EQ(impl.sunShow.composited, 1u);
    EXPECT_EQ(scanOut({}), std::vector<std::string>{"bpsOut"}) << "no stage of the sun on";
}

} // namespace
} // namespace qv
