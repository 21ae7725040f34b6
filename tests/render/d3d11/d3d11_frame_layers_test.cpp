// The frame's layers collected in the layer plane while the sun's layer effects want them:
// the plane bound beside the mirror, cleared whole only after a frame that did not collect;
// and the scan-out composing through the post chain when the sun's chain ran, over a larger
// window with the pixels of the general composite.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/sun/sun_show.h"
#include "renderer_fixture.h"
#include "world/atmosphere/atmo_constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    builder.addRect(10, 10, 50, 40, 0, 0, 0, 0, 0xFF00FF00u);
    builder.closeBatch();
    D3D11HubProbe::worldRect(impl) = {0, 0, 320, 240};

    // The draw's targets, and the frame's collected flags and clear.
    const auto drawFrame = [&](bool wanted) {
        D3D11HubProbe::showStages(impl).layer = wanted;
        D3D11HubProbe::context(impl)->takeRecords();
        impl.drawFrame();
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw)
                return record.state.renderTargets[1].get();
        return static_cast<gfx::D3d11RenderTargetView*>(nullptr);
    };

    gfx::D3d11RenderTargetView* drawnInto = drawFrame(true);
    ASSERT_TRUE(D3D11HubProbe::layerPlanes(impl).made().layerTarget);
    EXPECT_EQ(drawnInto, D3D11HubProbe::layerPlanes(impl).made().layerTarget.get());
    EXPECT_TRUE(D3D11HubProbe::layerCollected(impl));
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).wholeClears(), 1u);
    EXPECT_EQ(std::string(D3D11HubProbe::layerPlanes(impl).clearText()),
              "whole, because the plane was not collected last frame");

    drawnInto = drawFrame(true);
    EXPECT_EQ(drawnInto, D3D11HubProbe::layerPlanes(impl).made().layerTarget.get());
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).wholeClears(), 1u);
    EXPECT_EQ(std::string(D3D11HubProbe::layerPlanes(impl).clearText()), "over the rectangle this frame drew into");

    EXPECT_EQ(drawFrame(false), nullptr);
    EXPECT_FALSE(D3D11HubProbe::layerCollected(impl));
    EXPECT_EQ(std::string(D3D11HubProbe::layerPlanes(impl).clearText()), "not at all - the plane was not collected");

    drawFrame(true);
    EXPECT_EQ(D3D11HubProbe::layerPlanes(impl).wholeClears(), 2u) << "after a frame that did not collect";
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
    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    builder.addRect(10, 10, 50, 40, 0, 0, 0, 0, 0xFF00FF00u);
    builder.closeBatch();

    // The entry points of the scan-out's draws into the back buffer.
    const auto scanOut = [&](const SunShowStages& stages) {
        D3D11HubProbe::showStages(impl) = stages;
        impl.drawFrame();
        D3D11HubProbe::context(impl)->takeRecords();
        impl.scanOut();
        std::vector<std::string> programs;
        for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords())
            if (record.args.kind == gfx::WorkKind::Draw &&
                record.state.renderTargets[0].get() == D3D11HubProbe::chain(impl).buffer().view.get()) {
                programs.push_back(record.state.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint);
                EXPECT_EQ(record.state.viewports.at(0).x, float(D3D11HubProbe::pictureX(impl)));
                EXPECT_EQ(record.state.viewports.at(0).width, float(D3D11HubProbe::pictureWidth(impl)));
            }
        return programs;
    };
    EXPECT_EQ(scanOut({true, true, false, false}), std::vector<std::string>{"psFinalScreen"});
    EXPECT_EQ(D3D11HubProbe::sunShow(impl).composited, 1u);
    EXPECT_EQ(scanOut({}), std::vector<std::string>{"bpsOut"}) << "no stage of the sun on";
}

} // namespace
} // namespace qv

namespace qv {
namespace {

// Over a window where the picture is drawn three times its size each way the composite draws
// every window pixel from the picture, the chain and the shaft buffer: the green rectangle's
// bloom, its fringe over the black around it and the dither where light was added come out as
// they did when one program decided the frame's choices at each pixel. The values were read
// from that program.
TEST_F(D3D11FrameLayersTest, TheCompositeOverAWindowLargerThanThePictureKeepsItsPixels)
{
    std::string reason;
    ASSERT_TRUE(window.open("Quillore", 1280, 960, reason)) << reason;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    impl.setupTargets();
    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    D3D11HubProbe::options(impl).bloomThreshold = 0.0f;
    D3D11HubProbe::options(impl).bloomStrength = 1.0f;
    D3D11HubProbe::displayWidth(impl) = 320;
    D3D11HubProbe::displayHeight(impl) = 240;
    ConsoleFrameBuilder& builder = D3D11HubProbe::builder(impl);
    DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(BatchKind::draw, nullptr, cmd);
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    builder.addRect(100, 80, 220, 160, 0, 0, 0, 0, 0xFF30C060u);
    builder.closeBatch();
    D3D11HubProbe::showStages(impl) = {true, true, false, false};
    impl.drawFrame();
    impl.scanOut();
    EXPECT_EQ(D3D11HubProbe::sunShow(impl).composited, 1u);
    // No transport and no sun: the composite that screens the light without ghosts.
    AtmoConstants atmosphere;
    D3D11HubProbe::scene(impl).atmosphere.envConstants(atmosphere);
    EXPECT_STREQ(compositeProgram(D3D11HubProbe::sunShow(impl).block, atmosphere), "psFinalScreen");

    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(renderer->readPicture(pixels, width, height));
    // The picture three times its size, at (152, 100) of the window's 1264 x 921; the rectangle
    // covers (452, 340)-(812, 580) of the window.
    ASSERT_EQ(width, 1264u);
    ASSERT_EQ(height, 921u);
    ASSERT_EQ(D3D11HubProbe::pictureX(impl), 152);
    ASSERT_EQ(D3D11HubProbe::pictureY(impl), 100);
    ASSERT_EQ(D3D11HubProbe::pictureWidth(impl), 960);
    struct Case {
        uint32_t x, y;
        uint32_t expected;
        const char* what;
    };
    const Case cases[] = {
        {632, 460, 0xBAF376, "the rectangle's middle"},
        {633, 460, 0xBBF376, "the next dither column"},
        {632, 461, 0xBBF476, "the next dither row"},
        {452, 340, 0x5A9930, "its first pixel"},
        {453, 341, 0x8EDF50, "the next one down and along"},
        {449, 460, 0x37631D, "left of the rectangle, in its bloom"},
        {813, 460, 0x457724, "right of it"},
        {632, 584, 0x2E5418, "below it"},
        {449, 337, 0x19300C, "past its corner"},
        {0, 0, 0x000000, "the window outside the picture"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y) * width + c.x] & 0xFFFFFF, c.expected) << c.what << " at " << c.x << ", " << c.y;
    // Every pixel of the window, summed channel by channel.
    uint64_t sum = 0;
    for (const uint32_t pixel : pixels)
        sum += (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF);
    EXPECT_EQ(sum, 54257781u);
}

} // namespace
} // namespace qv
