// The advanced sun at the start of the backend's final pass: when it runs and what it
// counts, what its passes read and draw into, and the composite after it.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

using D3D11ApplySunShowTest = D3D11RendererFixture;

TEST_F(D3D11ApplySunShowTest, RunsOnlyWhenTheSunHasSomethingToAdd)
{
    struct Case {
        const char* what;
        SunMode mode;
        bool colour24;
        SunShowStages stages;
        bool collected;
        bool refusePlanes;
        bool answer;
        uint64_t skipped;
        uint64_t composited;
    };
    const SunShowStages chain{true, true, false, false};
    const SunShowStages ghostsOnly{false, false, false, true};
    const Case cases[] = {
        {"the modern sun", SunMode::modern, false, chain, true, false, false, 0, 0},
        {"a 24-bit display", SunMode::advanced, true, chain, true, false, false, 0, 0},
        {"no stage on", SunMode::advanced, false, {}, true, false, false, 1, 0},
        {"the layer not collected", SunMode::advanced, false, chain, false, false, false, 0, 0},
        {"the chain", SunMode::advanced, false, chain, true, false, true, 0, 1},
        {"the ghosts alone", SunMode::advanced, false, ghostsOnly, true, false, true, 0, 1},
        // Last: the device's refusals outlive the renderer.
        {"no planes", SunMode::advanced, false, chain, true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        std::string reason;
        ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirrorRead || impl.createPlanes(&reason)) << reason;
        D3D11HubProbe::options(impl).sunMode = c.mode;
        D3D11HubProbe::displayColour24(impl) = c.colour24;
        D3D11HubProbe::showStages(impl) = c.stages;
        D3D11HubProbe::layerCollected(impl) = c.collected;
        if (c.refusePlanes)
            D3D11HubProbe::device(impl)->script().refuseFormat(DXGI_FORMAT_R11G11B10_FLOAT);
        EXPECT_EQ(impl.applySunShow(), c.answer) << c.what;
        EXPECT_EQ(D3D11HubProbe::sunShow(impl).skipped, c.skipped) << c.what;
        EXPECT_EQ(D3D11HubProbe::sunShow(impl).composited, c.composited) << c.what;
    }
}

TEST_F(D3D11ApplySunShowTest, DrawsFromTheMirrorAndTheLayerIntoTheLayerPlanes)
{
    auto renderer = make({{"debug.sun_show", "bloom"}});
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::string reason;
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirrorRead || impl.createPlanes(&reason)) << reason;
    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    D3D11HubProbe::options(impl).internalScale = 2;
    D3D11HubProbe::displayX(impl) = 16;
    D3D11HubProbe::displayY(impl) = 8;
    D3D11HubProbe::displayWidth(impl) = 256;
    D3D11HubProbe::displayHeight(impl) = 224;
    D3D11HubProbe::showStages(impl) = {true, true, true, false};
    D3D11HubProbe::layerCollected(impl) = true;
    (void)D3D11HubProbe::context(impl)->takeRecords();
    ASSERT_TRUE(impl.applySunShow());

    // The block: the display rectangle, the show mode asked for, not a picture of the ledger.
    const PostConstants& block = D3D11HubProbe::sunShow(impl).block;
    EXPECT_EQ(block.disp, (Float4{16.0f, 8.0f, 256.0f, 224.0f}));
    EXPECT_EQ(block.dbg[0], 2.0f);
    EXPECT_EQ(block.origin[2], 0.0f);
    EXPECT_EQ(D3D11HubProbe::sunShow(impl).sources.width, 2048u);
    EXPECT_EQ(D3D11HubProbe::sunShow(impl).sources.height, 1024u);

    // Shafts, then the chain's bright pass, five down and five up; every pass reads the
    // atmosphere at b3; the first two read the mirror and the layer plane.
    std::vector<const gfx::D3d11RenderTargetView*> targets;
    for (const gfx::D3d11Record& record : D3D11HubProbe::context(impl)->takeRecords()) {
        if (record.args.kind != gfx::WorkKind::Draw)
            continue;
        const gfx::D3d11StageState& pixel = record.state.stage(gfx::ShaderStage::Pixel);
        EXPECT_EQ(pixel.constants[3].get(), D3D11HubProbe::states(impl).blocks[size_t(ConsoleBlock::Atmo)].get());
        if (targets.size() < 2) {
            EXPECT_EQ(pixel.resources[0].get(), D3D11HubProbe::planes(impl).made().mirrorRead.get());
            EXPECT_EQ(pixel.resources[2].get(), D3D11HubProbe::layerPlanes(impl).made().layerRead.get());
        }
        targets.push_back(record.state.renderTargets[0].get());
    }
    const auto& made = D3D11HubProbe::layerPlanes(impl).made();
    const std::vector<const gfx::D3d11RenderTargetView*> expected = {
        made.shafts.target.get(),   made.bloom[0].target.get(), made.bloom[1].target.get(), made.bloom[2].target.get(),
        made.bloom[3].target.get(), made.bloom[4].target.get(), made.bloom[5].target.get(), made.bloom[4].target.get(),
        made.bloom[3].target.get(), made.bloom[2].target.get(), made.bloom[1].target.get(), made.bloom[0].target.get()};
    EXPECT_EQ(targets, expected);
    EXPECT_EQ(D3D11HubProbe::sunShow(impl).passes.shaftPasses(), 1u);

    // The composite: psFinal over the output rectangle, the picture again as the HUD's.
    gfx::D3d11Texture2DDesc desc;
    desc.width = 64;
    desc.height = 32;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.bindFlags = gfx::kBindRenderTarget;
    gfx::Ref<gfx::D3d11Texture2D> texture;
    gfx::Ref<gfx::D3d11RenderTargetView> target;
    ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, texture)));
    ASSERT_FALSE(gfx::failed(D3D11HubProbe::device(impl)->createRenderTargetView(*texture, nullptr, target)));
    ASSERT_TRUE(impl.drawSunComposite(*target, 5, 7, 48, 24));
    const std::vector<gfx::D3d11Record> records = D3D11HubProbe::context(impl)->takeRecords();
    const auto final = std::find_if(records.begin(), records.end(),
                                    [](const gfx::D3d11Record& r) { return r.args.kind == gfx::WorkKind::Draw; });
    ASSERT_NE(final, records.end());
    const gfx::D3d11StageState& pixel = final->state.stage(gfx::ShaderStage::Pixel);
    EXPECT_EQ(pixel.shader.get(), D3D11HubProbe::sunShow(impl).passes.program("psFinal"));
    EXPECT_EQ(pixel.resources[1].get(), made.bloom[0].read.get());
    EXPECT_EQ(pixel.resources[3].get(), made.shafts.read.get());
    EXPECT_EQ(pixel.resources[49].get(), D3D11HubProbe::planes(impl).made().mirrorRead.get());
    const gfx::D3d11Viewport& viewport = final->state.viewports.at(0);
    EXPECT_EQ(viewport.x, 5.0f);
    EXPECT_EQ(viewport.y, 7.0f);
    EXPECT_EQ(viewport.width, 48.0f);
    EXPECT_EQ(viewport.height, 24.0f);
}

TEST_F(D3D11ApplySunShowTest, AHeldPictureOnDisplayIsTheSourceWithoutACollectedLayer)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    D3D11HubProbe::showStages(impl) = {true, true, false, false};
    D3D11HubProbe::layerCollected(impl) = false;
    D3D11HubProbe::displayX(impl) = 0;
    D3D11HubProbe::displayY(impl) = 240;
    D3D11HubProbe::displayWidth(impl) = 320;
    D3D11HubProbe::displayHeight(impl) = 240;
    // Slot 1 holds the picture drawn for the display at twice its size, its map widened 8
    // pixels to the left of the display's own columns.
    const LedgerRect display = impl.displayRect();
    D3D11HubProbe::scene(impl).ledger.pictures.note(display, 7);
    DisplayMap map;
    map.originX = 0.0f;
    map.originY = 240.0f;
    map.width = 320.0f;
    map.height = 240.0f;
    map.scaleX = map.scaleY = 2.0f;
    map.targetWidth = 656;
    map.targetHeight = 480;
    map.offsetX = -16.0f;
    D3D11HubProbe::scene(impl).pictures.slots[1] = {display, map, 1};
    D3D11HubProbe::scene(impl).pictures.setSlot(7, 1);
    ASSERT_TRUE(impl.ensureTargetAt(1, {656, 480}, nullptr));

    ASSERT_TRUE(impl.applySunShow());
    const PostConstants& block = D3D11HubProbe::sunShow(impl).block;
    EXPECT_EQ(block.disp, (Float4{-8.0f, 240.0f, 328.0f, 240.0f})) << "the picture's own source rectangle";
    EXPECT_EQ(block.origin[2], 1.0f);
    const SunShowSources& sources = D3D11HubProbe::sunShow(impl).sources;
    EXPECT_EQ(sources.source, D3D11HubProbe::pictureTargets(impl).slot(1).colourRead.get());
    EXPECT_EQ(sources.mask, D3D11HubProbe::pictureTargets(impl).slot(1).layerRead.get());
    EXPECT_EQ(sources.width, 656u);
    EXPECT_EQ(sources.height, 480u);
}

TEST_F(D3D11ApplySunShowTest, TheReportSaysWhatRanAndTheSunRecord)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    std::string reason;
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirrorRead || impl.createPlanes(&reason)) << reason;
    D3D11HubProbe::scene(impl).sunLaw.status = "    sun law (4b, frame 3): not built: no record";
    D3D11HubProbe::scene(impl).stageTake.folderSun.text = "the folder's disc";
    const std::string record = "    sun law (4b, frame 3): not built: no record\n"
                               "    sun record (4b): the folder's disc\n";
    EXPECT_NE(renderer->info("").find(record), std::string::npos);
    EXPECT_EQ(renderer->info("").find("    stages:"), std::string::npos) << "only for the advanced sun";

    D3D11HubProbe::options(impl).sunMode = SunMode::advanced;
    D3D11HubProbe::options(impl).sunShafts = 0.0f;
    D3D11HubProbe::layerCollected(impl) = true;
    D3D11HubProbe::showStages(impl) = {};
    EXPECT_FALSE(impl.applySunShow());
    D3D11HubProbe::showStages(impl) = {true, true, false, false};
    ASSERT_TRUE(impl.applySunShow());
    const std::string lines =
        "    stages: bloom on (threshold 0.90, strength 0.15), sun bloom 1.00, shafts 0.00, flare 1.00, corona x1.00; "
        "chain 160x120 x6 levels over 1 frames\n"
        "    ran: composite 1 frames, skipped 1 with nothing to add; shafts 0; this frame layer yes, chain yes, "
        "shafts no, ghosts no\n";
    const std::string text = renderer->info("");
    EXPECT_NE(text.find(lines), std::string::npos) << text;
}

} // namespace
} // namespace qv
