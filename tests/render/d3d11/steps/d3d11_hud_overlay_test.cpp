// The Direct3D 11 HUD overlay: the layers drawn from a HUD's geometry (which batches each
// layer draws, their scissor, block and blend, and the counts), and the backend's HUD: its
// start, and its release at stop after the frame's HUD step drew.
#include "console/gpu.h"
#include "platform/gfx/d3d11_shared.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame_input.h"
#include "render/hud/hud_layer_counts.h"
#include "render/hud/hud_square_title.h"
#include "render/hud/hud_test_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

namespace qv {
namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;
constexpr int16_t kMissing = 100; // images at this page column and beyond have no pixels

using qv::test::batchOf;

HudBatch imageBatch(uint32_t first, uint32_t count, uint8_t blend, uint8_t glow, int16_t page)
{
    HudBatch b = batchOf(first, count, blend, glow);
    b.image = true;
    b.imageRef.source[0] = page;
    return b;
}

const char* blendWord(const gfx::D3d11TargetBlend& b)
{
    if (b.writeMask == 0)
        return "none";
    if (!b.enable)
        return "replace";
    if (b.op == gfx::D3d11BlendOp::Max)
        return "max";
    return b.destination == gfx::D3d11Blend::One ? "add" : "over";
}

// An overlay renderer made with a started renderer's device, a 64 x 32 target with the HUD
// targets of its size, an image source, and a draw list of twelve vertices over a canvas
// that covers the target.
struct OverlayRig {
    explicit OverlayRig(D3D11Renderer& renderer) : impl(renderer.impl())
    {
        std::string reason;
        EXPECT_TRUE(overlay.createOverlay(*D3D11HubProbe::device(impl), D3D11HubProbe::shaders(impl), reason))
            << reason;
        gfx::D3d11Texture2DDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.bindFlags = gfx::kBindRenderTarget;
        EXPECT_EQ(D3D11HubProbe::device(impl)->createTexture2D(desc, nullptr, target), gfx::Result::Ok);
        EXPECT_EQ(D3D11HubProbe::device(impl)->createRenderTargetView(*target, nullptr, targetView), gfx::Result::Ok);
        EXPECT_TRUE(overlay.makeHudTargets(kWidth, kHeight, 1));
        overlay.imageSource = [](const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) {
            if (image.source[0] >= kMissing)
                return false;
            w = 16;
            h = 8;
            pixels.assign(w * h, 0xFF336699u);
            return true;
        };
        list.geometry.vertices.assign(12, HudVertex{1.0f, 2.0f, 0.0f, 0.0f, 0xFFFFFFFFu});
        list.geometry.canvasX1 = int32_t(kWidth);
        list.geometry.canvasY1 = int32_t(kHeight);
        D3D11HubProbe::context(impl)->takeRecords();
    }
    ~OverlayRig() { D3D11HubProbe::context(impl)->takeRecords(); }

    // Binds the shapes and draws the layers (0 main, 1 glow) in order; the records of the
    // draws.
    std::vector<gfx::D3d11Record> drawLayers(std::initializer_list<int> layers)
    {
        EXPECT_TRUE(overlay.bindShapes(*D3D11HubProbe::context(impl), list.geometry, kWidth, kHeight));
        for (int layer : layers)
            overlay.drawOverlayLayers(*D3D11HubProbe::context(impl), layer == 0 ? HudLayer::main : HudLayer::glow,
                                      *targetView, list.geometry, kWidth, kHeight, list.counts);
        return D3D11HubProbe::context(impl)->takeRecords();
    }

    D3D11Renderer::Impl& impl;
    D3D11HudRenderer overlay;
    // What the frame's HUD step hands the layers, and what they counted.
    struct {
        HudGeometry geometry;
        HudLayerCounts counts;
    } list;
    gfx::Ref<gfx::D3d11Texture2D> target;
    gfx::Ref<gfx::D3d11RenderTargetView> targetView;
};

class D3D11HudOverlayTest : public D3D11RendererFixture {
protected:
    void SetUp() override
    {
        D3D11RendererFixture::SetUp();
        renderer = make();
        start(*renderer);
        rig = std::make_unique<OverlayRig>(*renderer);
        impl = &renderer->impl();
    }

    std::vector<gfx::D3d11Record> drawLayers(std::initializer_list<int> layers) { return rig->drawLayers(layers); }

    std::unique_ptr<D3D11Renderer> renderer;
    std::unique_ptr<OverlayRig> rig;
    D3D11Renderer::Impl* impl = nullptr;
};

TEST_F(D3D11HudOverlayTest, EachLayerDrawsTheBatchesItKeeps)
{
    struct Case {
        const char* name;
        int layer;
        HudBatch batch;
        bool drawn;
        HudLayerCounts counts; // missing images, batches, triangles
    };
    const Case cases[] = {
        {"main: a shape", 0, batchOf(0, 6, 0, 0), true, {0, 1, 2}},
        {"main: a shape of kind 2", 0, batchOf(0, 6, 2, 0), true, {0, 1, 2}},
        {"main: an image", 0, imageBatch(0, 6, 0, 0, 1), true, {0, 1, 2}},
        {"main: an image of kind 2, marked glow", 0, imageBatch(0, 3, 2, 1, 2), true, {0, 1, 1}},
        {"main: a missing image", 0, imageBatch(0, 6, 0, 1, kMissing), false, {1, 0, 0}},
        {"glow: a shape not marked glow", 1, batchOf(0, 6, 0, 0), false, {0, 0, 0}},
        {"glow: an image not marked glow", 1, imageBatch(0, 6, 1, 0, 3), false, {0, 0, 0}},
        {"glow: a glowing shape", 1, batchOf(0, 6, 0, 1), true, {0, 1, 2}},
        {"glow: a glowing shape of kind 1", 1, batchOf(0, 6, 1, 1), true, {0, 1, 2}},
        {"glow: a glowing shape of kind 2", 1, batchOf(0, 6, 2, 1), false, {0, 0, 0}},
        {"glow: a glowing image", 1, imageBatch(0, 6, 1, 1, 4), true, {0, 1, 2}},
        {"glow: a glowing image of kind 2", 1, imageBatch(0, 6, 2, 1, 5), false, {0, 0, 0}},
        {"glow: a glowing missing image", 1, imageBatch(0, 6, 0, 1, kMissing + 1), false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        rig->list.geometry.batches = {c.batch};
        rig->list.counts = HudLayerCounts{};
        const std::vector<gfx::D3d11Record> records = drawLayers({c.layer});
        ASSERT_EQ(records.size(), c.drawn ? 1u : 0u) << c.name;
        const HudLayerCounts& counts = rig->list.counts;
        EXPECT_EQ(counts.missingImages, c.counts.missingImages) << c.name;
        EXPECT_EQ(counts.batches, c.counts.batches) << c.name;
        EXPECT_EQ(counts.triangles, c.counts.triangles) << c.name;
        if (!c.drawn)
            continue;
        const gfx::D3d11BoundState& s = records[0].state;
        EXPECT_EQ(s.stage(gfx::ShaderStage::Vertex).shader->program().entryPoint, "OverlayVS") << c.name;
        EXPECT_EQ(s.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint,
                  c.layer == 0 ? "OverlayPS" : "GlowShapePS")
            << c.name;
        EXPECT_EQ(s.renderTargets[0].get(), rig->targetView.get()) << c.name;
        // The main layer draws into the light plane too.
        EXPECT_EQ(bool(s.renderTargets[1]), c.layer == 0) << c.name;
        EXPECT_EQ(records[0].args.vertexCount, c.batch.vertexCount) << c.name;
        const auto& image = s.stage(gfx::ShaderStage::Pixel).resources[0];
        ASSERT_TRUE(image) << c.name;
        const auto& texture = static_cast<const gfx::D3d11Texture2D&>(image->resource());
        // An image's own picture; the blank one where a shape draws none.
        EXPECT_EQ(texture.desc().width, c.batch.image ? 16u : 1u) << c.name;
    }
}

TEST_F(D3D11HudOverlayTest, TheScissorIsTheClipCutToTheTargetAndTheCanvas)
{
    struct Case {
        const char* name;
        bool clipOn;
        std::array<int32_t, 4> clip;
        std::array<int32_t, 4> canvas;
        bool drawn;
        gfx::D3d11Rect scissor;
    };
    const Case cases[] = {
        {"no clip, the canvas over the target", false, {4, 2, 40, 20}, {0, 0, 64, 32}, true, {0, 0, 64, 32}},
        {"a clip", true, {4, 2, 40, 20}, {0, 0, 64, 32}, true, {4, 2, 40, 20}},
        {"no clip, a smaller canvas", false, {0, 0, 0, 0}, {10, 5, 50, 30}, true, {10, 5, 50, 30}},
        {"a clip and a smaller canvas", true, {4, 2, 40, 20}, {10, 5, 50, 30}, true, {10, 5, 40, 20}},
        {"both past the target's edges", true, {-8, -4, 100, 50}, {-2, -2, 80, 40}, true, {0, 0, 64, 32}},
        {"a clip beside the canvas", true, {0, 0, 10, 10}, {20, 0, 64, 32}, false, {}},
        {"a clip of no width", true, {5, 5, 5, 20}, {0, 0, 64, 32}, false, {}},
        {"a clip below the target", true, {0, 32, 64, 40}, {0, 0, 64, 32}, false, {}},
        {"a canvas never set", false, {0, 0, 0, 0}, {0, 0, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        HudBatch batch = batchOf(0, 3, 0, 0);
        batch.clipOn = c.clipOn;
        std::copy(c.clip.begin(), c.clip.end(), batch.clip);
        HudGeometry& geometry = rig->list.geometry;
        geometry.batches = {batch};
        geometry.canvasX0 = c.canvas[0];
        geometry.canvasY0 = c.canvas[1];
        geometry.canvasX1 = c.canvas[2];
        geometry.canvasY1 = c.canvas[3];
        rig->list.counts = HudLayerCounts{};
        const std::vector<gfx::D3d11Record> records = drawLayers({0});
        ASSERT_EQ(records.size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(rig->list.counts.batches, c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(rig->list.counts.triangles, c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            ASSERT_EQ(records[0].state.scissors.size(), 1u) << c.name;
            EXPECT_EQ(records[0].state.scissors[0], c.scissor) << c.name;
        }
    }
}

TEST_F(D3D11HudOverlayTest, TheOverlayBlockOfABatch)
{
    HudBatch art = imageBatch(0, 6, 0, 0, 7);
    art.imageRef.sampling = HudImageRef::pixelArt;
    const float mask[5] = {20.0f, 10.0f, 3.0f, 8.0f, 5.0f};
    std::copy(std::begin(mask), std::end(mask), art.mask);
    struct Case {
        const char* name;
        HudBatch batch;
        std::array<float, 20> floats;
    };
    const Case cases[] = {
        // The mask's outer half sizes 8 and 5 less the corner radius 3 are the box's inner ones.
        {"pixel art in a rounded box", art, {64,        32,       1.0f / 64, 1.0f / 32, 1, 1, 0, 2, 16, 8,
                                             1.0f / 16, 1.0f / 8, 20,        10,        3, 4, 5, 2, 0,  0}},
        {"a shape without an image is one texel",
         batchOf(0, 3, 0, 0),
         {64, 32, 1.0f / 64, 1.0f / 32, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a glow-kind shape without an image", batchOf(0, 3, 1, 0), {64, 32, 1.0f / 64, 1.0f / 32, 0, 0, 0, 0, 1, 1,
                                                                     1,  1,  0,         0,         0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        rig->list.geometry.batches = {c.batch};
        const std::vector<gfx::D3d11Record> records = drawLayers({0});
        ASSERT_EQ(records.size(), 1u) << c.name;
        const gfx::D3d11BoundState& s = records[0].state;
        const auto& block = s.stage(gfx::ShaderStage::Pixel).constants[0];
        ASSERT_TRUE(block) << c.name;
        EXPECT_EQ(s.stage(gfx::ShaderStage::Vertex).constants[0].get(), block.get()) << c.name;
        EXPECT_EQ(block->desc().byteWidth, 80u) << c.name;
        float floats[20];
        std::memcpy(floats, block->memory().readable(), sizeof(floats));
        for (size_t i = 0; i < 20; ++i)
            EXPECT_EQ(floats[i], c.floats[i]) << c.name << " float " << i;
    }
}

TEST_F(D3D11HudOverlayTest, ARefusedMapLeavesTheBlockUnwrittenAndUnbound)
{
    rig->list.geometry.batches = {batchOf(0, 3, 0, 0)};
    std::vector<gfx::D3d11Record> records = drawLayers({0});
    ASSERT_EQ(records.size(), 1u);
    const gfx::Ref<gfx::D3d11Buffer> block = records[0].state.stage(gfx::ShaderStage::Pixel).constants[0];
    ASSERT_TRUE(block);
    records.clear();
    D3D11HubProbe::context(*impl)->clearState();

    // Mapped already, so the overlay's own map is refused.
    gfx::D3d11Mapped mapped;
    ASSERT_EQ(D3D11HubProbe::context(*impl)->map(*block, 0, gfx::D3d11MapKind::WriteDiscard, mapped), gfx::Result::Ok);
    const std::array<float, 20> marker{7, 7, 7, 7};
    std::memcpy(mapped.data, marker.data(), sizeof(marker));
    drawLayers({0});
    D3D11HubProbe::context(*impl)->unmap(*block, 0);
    EXPECT_FALSE(D3D11HubProbe::context(*impl)->constantBuffer(gfx::ShaderStage::Vertex, 0));
    EXPECT_FALSE(D3D11HubProbe::context(*impl)->constantBuffer(gfx::ShaderStage::Pixel, 0));
    std::array<float, 20> written{};
    std::memcpy(written.data(), block->memory().readable(), sizeof(written));
    EXPECT_EQ(written, marker);
}

TEST_F(D3D11HudOverlayTest, TheBlendOfEachLayerAndKind)
{
    struct Case {
        int layer;
        uint8_t kind;
        const char* blend;
    };
    const Case cases[] = {
        {0, 0, "over+over"}, {0, 1, "none+add"}, {0, 2, "none+max"}, {1, 0, "over"}, {1, 1, "add"},
    };
    for (const Case& c : cases) {
        rig->list.geometry.batches = {batchOf(0, 3, c.kind, 1)};
        const std::vector<gfx::D3d11Record> records = drawLayers({c.layer});
        ASSERT_EQ(records.size(), 1u) << c.layer << "/" << int(c.kind);
        const gfx::D3d11BoundState& s = records[0].state;
        const gfx::D3d11BlendDesc& desc = s.blend->desc();
        std::string words = blendWord(desc.targets[0]);
        if (desc.independentBlend)
            words += std::string("+") + blendWord(desc.targets[1]);
        EXPECT_EQ(words, c.blend) << c.layer << "/" << int(c.kind);
        EXPECT_EQ(s.blendFactor, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
        EXPECT_EQ(s.sampleMask, 0xFFFFFFFFu);
    }
}

TEST_F(D3D11HudOverlayTest, CountsAddUpOverBothLayers)
{
    rig->list.geometry.batches = {imageBatch(0, 6, 1, 1, 8), imageBatch(6, 3, 0, 1, kMissing + 2), batchOf(9, 3, 2, 1)};
    const std::vector<gfx::D3d11Record> records = drawLayers({0, 1});
    std::ostringstream drawn;
    for (const gfx::D3d11Record& r : records)
        drawn << r.state.stage(gfx::ShaderStage::Pixel).shader->program().entryPoint << " " << r.args.startVertex << "+"
              << r.args.vertexCount << "\n";
    EXPECT_EQ(drawn.str(), "OverlayPS 0+6\nOverlayPS 9+3\nGlowShapePS 0+6\n");
    const HudLayerCounts& counts = rig->list.counts;
    EXPECT_EQ(counts.missingImages, 1u);
    EXPECT_EQ(counts.batches, 3u);
    EXPECT_EQ(counts.triangles, 5u);
}

class D3D11HudOverlayStartTest : public D3D11RendererFixture {};

TEST_F(D3D11HudOverlayStartTest, TheHudStartsEmpty)
{
    auto renderer = make();
    const D3D11Hud& hud = D3D11HubProbe::hud(renderer->impl());
    EXPECT_FALSE(hud.ready());
    EXPECT_FALSE(hud.overlay().hasPlanes());
    EXPECT_EQ(hud.overlay().cachedImages(), 0u);
    EXPECT_EQ(hud.reason(), "");
    EXPECT_EQ(hud.passes(), 0u);
}

TEST_F(D3D11HudOverlayStartTest, AStopReleasesEveryOverlayObject)
{
    // The same start and stop without the overlay: what stays with the device.
    int64_t withoutOverlay = 0;
    {
        auto bare = make();
        start(*bare);
        bare->stop();
        withoutOverlay = factory->tally()->live();
    }
    {
        auto started = make();
        start(*started);
        EXPECT_EQ(started->impl().startHudOverlay(), "");
        EXPECT_TRUE(D3D11HubProbe::hud(started->impl()).ready());
        started->stop();
        EXPECT_EQ(factory->tally()->live(), withoutOverlay);
    }

    // A console frame whose HUD stage draws a square: the frame's HUD step draws it through
    // the overlay, which makes its planes.
    Gpu gpu;
    gpu.publishedDisplay.width = 320;
    gpu.publishedDisplay.height = 240;
    SceneCapture capture;
    test::SquareHudTitle title;
    title.x1 = 100.0f;
    title.y1 = 100.0f;
    FrameInput input;
    input.frame = 1;
    input.gpu = &gpu;
    input.capture = &capture;
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).hudMode = LayerMode::advanced;
    D3D11HubProbe::options(impl).hudSamples = 1;
    EXPECT_EQ(impl.startHudOverlay(), "");
    renderer->takeFrame(input);
    D3D11HubProbe::scene(impl).hud.title = &title;
    D3D11HubProbe::scene(impl).hud.recreated = true;
    D3D11HubProbe::scene(impl).hud.keep({{1}, 1, 1});
    renderer->present(PresentAsk{});
    ASSERT_EQ(D3D11HubProbe::hud(impl).passes(), 1u);
    EXPECT_TRUE(D3D11HubProbe::hud(impl).overlay().hasPlanes());
    const int64_t drawing = factory->tally()->live();

    renderer->stop();
    EXPECT_FALSE(D3D11HubProbe::hud(impl).ready());
    EXPECT_FALSE(D3D11HubProbe::hud(impl).overlay().hasPlanes());
    EXPECT_EQ(D3D11HubProbe::hud(impl).overlay().cachedImages(), 0u);
    EXPECT_LT(factory->tally()->live(), drawing);
    // Once stopped the overlay is not made again, and the stage hears it has none.
    EXPECT_EQ(impl.startHudOverlay(), "");
    EXPECT_FALSE(D3D11HubProbe::hud(impl).ready());
    EXPECT_FALSE(D3D11HubProbe::scene(impl).hud.overlayStarted);
}

TEST_F(D3D11HudOverlayStartTest, TheOverlayStartsOnceADeviceExists)
{
    auto renderer = make();
    D3D11Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(impl.startHudOverlay(), "");
    EXPECT_FALSE(D3D11HubProbe::scene(impl).hud.overlayStarted);
    EXPECT_FALSE(D3D11HubProbe::hud(impl).ready());

    start(*renderer);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(impl.startHudOverlay(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(D3D11HubProbe::hud(impl).ready());
    EXPECT_TRUE(D3D11HubProbe::scene(impl).hud.overlayAble);
    EXPECT_TRUE(D3D11HubProbe::scene(impl).hud.overlayStarted);
    EXPECT_EQ(D3D11HubProbe::scene(impl).hud.overlayStatus, "");
    const int64_t live = factory->tally()->live();
    EXPECT_EQ(impl.startHudOverlay(), "");
    EXPECT_EQ(factory->tally()->live(), live);
}

TEST_F(D3D11HudOverlayStartTest, AnOverlayThatCannotStartSaysSoOnce)
{
    struct Case {
        const char* refused;
        const char* reason;
    };
    const Case cases[] = {
        {"createPixelShader", "overlay shaders"},
        {"createInputLayout", "overlay input layout"},
        {"createBlendState", "overlay states"},
        {"createSamplerState", "overlay states"},
    };
    for (const Case& c : cases) {
        auto renderer = make();
        start(*renderer);
        D3D11Renderer::Impl& impl = renderer->impl();
        D3D11HubProbe::device(impl)->script().refuseCall(c.refused);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(impl.startHudOverlay(), c.reason) << c.refused;
        EXPECT_EQ(impl.startHudOverlay(), c.reason) << c.refused;
        // The device's own line on the refusal comes first.
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const std::string line = std::string("\nd3d11: the HUD overlay cannot start: ") + c.reason + "\n";
        EXPECT_EQ(printed.size() - printed.find(line), line.size()) << printed;
        EXPECT_EQ(printed.find("cannot start"), printed.rfind("cannot start")) << printed;
        D3D11HubProbe::device(impl)->script().clear();
        EXPECT_EQ(impl.startHudOverlay(), c.reason) << c.refused;
        EXPECT_FALSE(D3D11HubProbe::hud(impl).ready()) << c.refused;
        EXPECT_TRUE(D3D11HubProbe::scene(impl).hud.overlayAble) << c.refused;
        EXPECT_FALSE(D3D11HubProbe::scene(impl).hud.overlayStarted) << c.refused;
        EXPECT_EQ(D3D11HubProbe::scene(impl).hud.overlayStatus, c.reason) << c.refused;
    }
}

} // namespace
} // namespace qv
