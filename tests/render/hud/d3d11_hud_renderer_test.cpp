#include "render/hud/d3d11_hud_renderer.h"
#include "render/hud/hud_stage.h"
#include "render/hud/hud_test_batch.h"
#include "render/shaders/shader_log.h"
#include "world/render_settings/renderer_options.h"

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_module.h"

#include "platform/d3d11_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kCanvasWidth = 64;
constexpr uint32_t kCanvasHeight = 32;

using qv::test::batchOf;

// Vertices of a mesh whose canvas covers the whole target.
void addVertices(HudMesh& mesh, uint32_t count)
{
    mesh.canvasX1 = int32_t(kCanvasWidth);
    mesh.canvasY1 = int32_t(kCanvasHeight);
    for (uint32_t i = 0; i < count; ++i)
        mesh.vertices.push_back({float(i % 7), float(i % 5), 0.0f, 0.0f, 0xFF00FF00u});
}

std::string sizeOf(const D3d11View& view)
{
    const auto& desc = static_cast<const D3d11Texture2D&>(view.resource()).desc();
    std::string text = std::to_string(desc.width) + "x" + std::to_string(desc.height);
    if (desc.sampleCount > 1)
        text += "x" + std::to_string(desc.sampleCount);
    return text;
}

class D3D11HudRendererTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        folderPath = folder.root();
        shaders = ShaderLogHandle{&folderPath, std::make_shared<ShaderLog>()};
        std::string reason;
        ASSERT_TRUE(hud.createOverlay(*device, shaders, reason)) << reason;
        target = texture(kCanvasWidth, kCanvasHeight, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
        ASSERT_EQ(device->createRenderTargetView(*target, nullptr, targetView), Result::Ok);
        hud.imageSource = [this](const OverlayImage& image, std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) {
            ++sourceCalls;
            asked.push_back(image.pictureId);
            if (!sourceAnswers)
                return false;
            pixels = sourcePixels;
            w = sourceWidth;
            h = sourceHeight;
            return true;
        };
    }

    void draw(const HudMesh& mesh, uint32_t samples, float glow)
    {
        hud.draw(*context, mesh, *targetView, kCanvasWidth, kCanvasHeight, samples, glow);
    }

    // One line per recorded draw: programs, targets, viewport, scissor, blend and vertices.
    std::string describe(const std::vector<D3d11Record>& records)
    {
        std::ostringstream out;
        for (const D3d11Record& r : records) {
            const D3d11BoundState& s = r.state;
            out << s.stage(ShaderStage::Vertex).shader->program().entryPoint << "/"
                << s.stage(ShaderStage::Pixel).shader->program().entryPoint << " into";
            for (const auto& t : s.renderTargets)
                if (t)
                    out << " " << (t.get() == targetView.get() ? std::string("target") : sizeOf(*t));
            if (!s.viewports.empty())
                out << " view " << s.viewports[0].width << "x" << s.viewports[0].height;
            if (!s.scissors.empty())
                out << " clip " << s.scissors[0].left << "," << s.scissors[0].top << "," << s.scissors[0].right << ","
                    << s.scissors[0].bottom;
            const D3d11TargetBlend& blend = s.blend->desc().targets[0];
            const D3d11TargetBlend& second = s.blend->desc().targets[1];
            const auto word = [](const D3d11TargetBlend& b) {
                if (b.writeMask == 0)
                    return "none";
                if (!b.enable)
                    return "replace";
                if (b.op == D3d11BlendOp::Max)
                    return "max";
                return b.destination == D3d11Blend::One ? "add" : "over";
            };
            out << " blend " << word(blend);
            if (s.blend->desc().independentBlend)
                out << "+" << word(second);
            out << " vertices " << r.args.startVertex << "+" << r.args.vertexCount << "\n";
        }
        return out.str();
    }

    qv::test::TempFolder folder;
    std::filesystem::path folderPath;
    ShaderLogHandle shaders;
    D3D11HudRenderer hud;
    Ref<D3d11Texture2D> target;
    Ref<D3d11RenderTargetView> targetView;
    int sourceCalls = 0;
    std::vector<uint32_t> asked;
    bool sourceAnswers = true;
    std::vector<uint32_t> sourcePixels{0xFF0000FFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu};
    uint32_t sourceWidth = 2;
    uint32_t sourceHeight = 2;
};

TEST_F(D3D11HudRendererTest, TakesTheLargestSampleCountTheDeviceDrawsWith)
{
    struct Case {
        uint32_t asked;
        std::vector<uint32_t> refused;
        uint32_t samples;
    };
    const Case cases[] = {
        {0, {}, 1}, {1, {}, 1}, {2, {}, 2},  {3, {}, 2},  {4, {}, 4},      {5, {}, 4},
        {7, {}, 4}, {8, {}, 8}, {16, {}, 8}, {8, {8}, 4}, {16, {8, 4}, 2}, {8, {8, 4, 2}, 1},
    };
    HudMesh mesh;
    addVertices(mesh, 3);
    mesh.batches.push_back(batchOf(0, 3, 0, 0));
    for (const Case& c : cases) {
        // Another colour each time: the planes would otherwise still hold the shape.
        for (HudVertex& v : mesh.vertices)
            ++v.colour;
        for (uint32_t count : c.refused)
            device->script().refuseSampleCount(count);
        draw(mesh, c.asked, 0.0f);
        device->script().clear();
        EXPECT_EQ(hud.stats().samples, c.samples) << c.asked;
        EXPECT_EQ(hud.planeSamples(), c.samples) << c.asked;
        const std::vector<D3d11Record> records = context->takeRecords();
        ASSERT_FALSE(records.empty()) << c.asked;
        const auto& paint = static_cast<const D3d11Texture2D&>(records[0].state.renderTargets[0]->resource());
        EXPECT_EQ(paint.desc().sampleCount, c.samples) << c.asked;
        EXPECT_EQ(paint.desc().format, DXGI_FORMAT_R8G8B8A8_UNORM);
    }
}

TEST_F(D3D11HudRendererTest, TheVertexBufferHoldsTwiceTheNeedAndOnlyGrows)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> vertices; // one draw each
        std::vector<uint32_t> capacities;
    };
    const Case cases[] = {
        {"1,000 vertices", {1000}, {65536}},
        {"2,000 vertices", {2000}, {80000}},
        {"grown, never shrunk", {3, 1000, 4000, 1000, 5000}, {65536, 65536, 160000, 160000, 160000}},
    };
    for (const Case& c : cases) {
        D3D11HudRenderer fresh;
        std::string reason;
        ASSERT_TRUE(fresh.createOverlay(*device, shaders, reason));
        for (size_t i = 0; i < c.vertices.size(); ++i) {
            HudMesh mesh;
            addVertices(mesh, c.vertices[i]);
            mesh.batches.push_back(batchOf(0, c.vertices[i], 0, 0));
            fresh.draw(*context, mesh, *targetView, kCanvasWidth, kCanvasHeight, 1, 0.0f);
            EXPECT_EQ(fresh.vertexCapacity(), c.capacities[i]) << c.name << " draw " << i;
            const std::vector<D3d11Record> records = context->takeRecords();
            ASSERT_FALSE(records.empty());
            const D3d11VertexBinding& bound = records[0].state.vertexBuffers[0];
            EXPECT_EQ(bound.stride, 20u);
            EXPECT_EQ(bound.buffer->desc().byteWidth, c.capacities[i]);
            EXPECT_EQ(bound.buffer->desc().usage, D3d11Usage::Dynamic);
            EXPECT_EQ(std::memcmp(bound.buffer->memory().readable(), mesh.vertices.data(), c.vertices[i] * 20), 0);
        }
    }
}

TEST_F(D3D11HudRendererTest, RecordedDrawsOfAGlowingHud)
{
    HudMesh mesh;
    addVertices(mesh, 12);
    HudBatch clipped = batchOf(0, 6, 0, 1);
    clipped.clipOn = true;
    clipped.clip[0] = 4;
    clipped.clip[1] = 2;
    clipped.clip[2] = 40;
    clipped.clip[3] = 20;
    mesh.batches = {clipped, batchOf(6, 3, 1, 1), batchOf(9, 3, 2, 1)};
    draw(mesh, 4, 1.5f);
    // Three batches into the planes, the two glowing ones again into the glow plane.
    EXPECT_EQ(hud.stats().batches, 5u);
    EXPECT_EQ(hud.stats().triangles, 7u);
    EXPECT_EQ(describe(context->takeRecords()),
              R"(OverlayVS/OverlayPS into 64x32x4 64x32x4 view 64x32 clip 4,2,40,20 blend over+over vertices 0+6
OverlayVS/OverlayPS into 64x32x4 64x32x4 view 64x32 clip 0,0,56,32 blend none+add vertices 6+3
OverlayVS/OverlayPS into 64x32x4 64x32x4 view 64x32 clip 0,0,56,32 blend none+max vertices 9+3
OverlayVS/GlowShapePS into 64x32 view 64x32 clip 4,2,40,20 blend over vertices 0+6
OverlayVS/GlowShapePS into 64x32 view 64x32 clip 0,0,56,32 blend add vertices 6+3
FullVS/DownPS into 32x16 view 32x16 clip 0,0,32,16 blend replace vertices 0+3
FullVS/DownPS into 16x8 view 16x8 clip 0,0,16,8 blend replace vertices 0+3
FullVS/DownPS into 8x4 view 8x4 clip 0,0,8,4 blend replace vertices 0+3
FullVS/UpPS into 16x8 view 16x8 clip 0,0,16,8 blend add vertices 0+3
FullVS/UpPS into 32x16 view 32x16 clip 0,0,28,16 blend add vertices 0+3
FullVS/CompositeSamplesPS into target view 64x32 clip 0,0,56,32 blend over vertices 0+3
)");
    // The composite's block, the last one written: the target, the glow's strength, the planes'
    // samples, the planes' size (the target's: its one area fills the target, so packing saves
    // nothing), a pixel-art scale of 1 and no move onto the planes.
    float block[20];
    std::memcpy(block, context->bound().stage(ShaderStage::Pixel).constants[0]->memory().readable(), sizeof(block));
    const float expected[20] = {64, 32, 1.0f / 64, 1.0f / 32, 0,         0, 1.5f * 0.5f / 3.0f,
                                4,  64, 32,        1.0f / 64, 1.0f / 32, 0, 0,
                                0,  1,  0,         0,         0,         0};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(block[i], expected[i]) << i;
    EXPECT_EQ(hud.stats().width, kCanvasWidth);
    EXPECT_EQ(hud.stats().height, kCanvasHeight);

    // The same HUD again: the planes and the glow chain still hold it, so it is only composited.
    draw(mesh, 4, 1.5f);
    EXPECT_EQ(hud.stats().batches, 0u);
    EXPECT_EQ(hud.stats().triangles, 4u) << "the HUD's triangles, held in the planes";
    EXPECT_EQ(describe(context->takeRecords()),
              "FullVS/CompositeSamplesPS into target view 64x32 clip 0,0,56,32 blend over vertices 0+3\n");
}

TEST_F(D3D11HudRendererTest, NoGlowChainWithoutAGlowKindOrStrength)
{
    struct Case {
        const char* name;
        uint8_t blend;
        float glow;
    };
    const Case cases[] = {{"no glow kind", 0, 1.0f}, {"no strength", 1, 0.0f}, {"a light kind", 2, 2.0f}};
    for (const Case& c : cases) {
        HudMesh mesh;
        addVertices(mesh, 3);
        mesh.batches = {batchOf(0, 3, c.blend, 1)};
        draw(mesh, 1, c.glow);
        EXPECT_EQ(context->takeRecords().size(), 2u) << c.name;
    }
}

TEST_F(D3D11HudRendererTest, OverlayBlockOfEachBatch)
{
    HudBatch art = batchOf(0, 6, 0, 0);
    art.image = true;
    art.imageRef.sampling = HudImageRef::pixelArt;
    const float mask[5] = {20.0f, 10.0f, 3.0f, 8.0f, 5.0f};
    std::copy(std::begin(mask), std::end(mask), std::begin(art.mask));
    HudBatch lit = batchOf(0, 3, 1, 1);
    HudBatch pointed = batchOf(0, 3, 2, 0);
    pointed.image = true;
    pointed.imageRef.sampling = HudImageRef::point;
    struct Case {
        const char* name;
        const HudBatch* batch;
        uint32_t imageW, imageH;
        std::array<float, 20> floats;
    };
    const Case cases[] = {
        {"pixel art in a corner box", &art, 16, 8, {100,       50,     0.01f, 0.02f, 1, 1, 0, 2, 16, 8,
                                                    1.0f / 16, 0.125f, 20,    10,    3, 4, 5, 2, 0,  0}},
        {"a glowing light shape", &lit, 0, 0, {100, 50, 0.01f, 0.02f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"a point-sampled light image", &pointed, 4, 2, {100,   50,   0.01f, 0.02f, 0, 1, 0, 1, 4, 2,
                                                         0.25f, 0.5f, 0,     0,     0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const HudOverlayBlock block = hudOverlayBlock(*c.batch, 100, 50, c.imageW, c.imageH);
        float bytes[20];
        std::memcpy(bytes, &block, sizeof(bytes));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(bytes[i], c.floats[size_t(i)]) << c.name << " float " << i;
    }
}

TEST_F(D3D11HudRendererTest, ImagesAreRefreshedOnceADrawAndUploadedWhenTheyChange)
{
    HudMesh mesh;
    addVertices(mesh, 6);
    HudBatch first = batchOf(0, 3, 0, 0);
    first.image = true;
    first.imageRef.sampling = HudImageRef::pixelArt;
    first.imageRef.source[0] = 640;
    HudBatch second = first;
    second.firstVertex = 3;
    second.blend = 2; // a batch of its own, the same image
    mesh.batches = {first, second};

    draw(mesh, 1, 0.0f);
    EXPECT_EQ(sourceCalls, 1);
    EXPECT_EQ(hud.cachedImages(), 1u);
    std::vector<D3d11Record> records = context->takeRecords();
    ASSERT_EQ(records.size(), 3u);
    const auto& view = records[0].state.stage(ShaderStage::Pixel).resources[0];
    ASSERT_TRUE(view);
    const auto* texture = static_cast<const D3d11Texture2D*>(&view->resource());
    // Pixel art is drawn from a picture scaled twice by two.
    EXPECT_EQ(texture->desc().width, 8u);
    EXPECT_EQ(texture->desc().height, 8u);
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(texture->memory().readable());
    EXPECT_EQ(texels[0], sourcePixels[0]);
    EXPECT_EQ(texels[7], sourcePixels[1]);
    EXPECT_EQ(texels[63], sourcePixels[3]);

    // The next draw asks again; new pixels of the same size go into the same texture.
    sourcePixels[0] = 0xFFFFFFFFu;
    draw(mesh, 1, 0.0f);
    EXPECT_EQ(sourceCalls, 2);
    records = context->takeRecords();
    EXPECT_EQ(&records[0].state.stage(ShaderStage::Pixel).resources[0]->resource(), texture);
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);

    // A new size makes a new texture.
    sourcePixels.assign(9, 0xFF123456u);
    sourceWidth = sourceHeight = 3;
    draw(mesh, 1, 0.0f);
    records = context->takeRecords();
    const auto& grown = static_cast<const D3d11Texture2D&>(
        records[0].state.stage(ShaderStage::Pixel).resources[0]->resource());
    EXPECT_EQ(grown.desc().width, 12u);
    EXPECT_EQ(hud.cachedImages(), 1u);
}

TEST_F(D3D11HudRendererTest, ARegisteredPictureIsNeverRefreshed)
{
    HudMesh mesh;
    addVertices(mesh, 3);
    HudBatch batch = batchOf(0, 3, 0, 0);
    batch.image = true;
    batch.imageRef.pictureId = 3;
    mesh.batches = {batch};
    for (int i = 0; i < 3; ++i)
        draw(mesh, 1, 0.0f);
    EXPECT_EQ(sourceCalls, 1);
    EXPECT_EQ(asked, std::vector<uint32_t>{3});
    const std::vector<D3d11Record> records = context->takeRecords();
    ASSERT_EQ(records.size(), 6u);
    const auto& texture = static_cast<const D3d11Texture2D&>(
        records[4].state.stage(ShaderStage::Pixel).resources[0]->resource());
    EXPECT_EQ(texture.desc().width, 2u);
}

TEST_F(D3D11HudRendererTest, ABatchWhoseImageHasNoPixelsIsSkippedAndCounted)
{
    struct Case {
        const char* name;
        bool answers;
        uint32_t width, height;
        size_t pixels;
    };
    const Case cases[] = {
        {"the source fails", false, 2, 2, 4},
        {"no width", true, 0, 2, 4},
        {"too few pixels", true, 2, 2, 3},
    };
    for (const Case& c : cases) {
        D3D11HudRenderer fresh;
        std::string reason;
        ASSERT_TRUE(fresh.createOverlay(*device, shaders, reason));
        int calls = 0;
        fresh.imageSource = [&](const OverlayImage&, std::vector<uint32_t>& pixels, uint32_t& w, uint32_t& h) {
            ++calls;
            pixels.assign(c.pixels, 0xFFFFFFFFu);
            w = c.width;
            h = c.height;
            return c.answers;
        };
        HudMesh mesh;
        addVertices(mesh, 6);
        HudBatch image = batchOf(0, 3, 0, 0);
        image.image = true;
        mesh.batches = {image, batchOf(3, 3, 2, 0)};
        fresh.draw(*context, mesh, *targetView, kCanvasWidth, kCanvasHeight, 1, 0.0f);
        EXPECT_EQ(fresh.stats().imageFailures, 1u) << c.name;
        EXPECT_EQ(fresh.stats().batches, 1u) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(context->takeRecords().size(), 2u) << c.name;
    }
}

TEST_F(D3D11HudRendererTest, PlanesThatCannotBeMadeDrawNothingUntilTheyCan)
{
    HudMesh mesh;
    addVertices(mesh, 3);
    mesh.batches = {batchOf(0, 3, 0, 0)};
    draw(mesh, 1, 0.0f);
    ASSERT_TRUE(hud.hasPlanes());
    context->takeRecords();

    // A new sample count remakes the planes (a smaller target would not: the planes hold what
    // the shapes need); the light plane is refused.
    device->script().refuseCallNumber(5);
    hud.draw(*context, mesh, *targetView, kCanvasWidth / 2, kCanvasHeight, 4, 0.0f);
    device->script().clear();
    EXPECT_FALSE(hud.hasPlanes());
    EXPECT_EQ(hud.stats().width, 0u);
    EXPECT_TRUE(context->takeRecords().empty());

    hud.draw(*context, mesh, *targetView, kCanvasWidth / 2, kCanvasHeight, 4, 0.0f);
    EXPECT_TRUE(hud.hasPlanes());
    EXPECT_EQ(hud.stats().width, kCanvasWidth / 2);
    EXPECT_EQ(context->takeRecords().size(), 2u);
}

TEST_F(D3D11HudRendererTest, NothingToDraw)
{
    HudMesh empty;
    draw(empty, 8, 1.0f);
    EXPECT_EQ(hud.stats().samples, 0u);
    HudMesh mesh;
    addVertices(mesh, 3);
    mesh.batches = {batchOf(0, 3, 0, 0)};
    hud.draw(*context, mesh, *targetView, 0, kCanvasHeight, 8, 1.0f);
    D3D11HudRenderer unmade;
    unmade.draw(*context, mesh, *targetView, kCanvasWidth, kCanvasHeight, 8, 1.0f);
    EXPECT_TRUE(context->takeRecords().empty());
    EXPECT_FALSE(hud.hasPlanes());
}

// A title that draws one filled square for each state it is given.
class SquareTitle : public TitleModule {
public:
    bool hudNumbers(const HudDraw& draw, HudCanvas& canvas) override
    {
        ++draws;
        if (!draw.state)
            return false;
        const float side = float(draw.state[0]);
        canvas.addPath(true, {{10, 10}, {10 + side, 10}, {10 + side, 10 + side}, {10, 10 + side}}, true,
                       hudStyle(0xFFFFFF, 1.0f));
        return true;
    }
    int draws = 0;
};

TEST_F(D3D11HudRendererTest, PreparedHudDrawnOverTheFrame)
{
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    options.hudSamples = 4;
    options.hudGlow = 2.0f;
    SquareTitle title;
    HudStage stage;
    stage.settings = &options;
    stage.title = &title;
    stage.overlayAble = stage.overlayStarted = stage.recreated = true;
    stage.keep({{20}, 1, 1});

    CanvasLayout layout;
    layout.consoleHeight = 256;
    layout.topY = 8;
    layout.pictureHeight = 32;
    layout.leftX = 4;
    layout.canvasWidth = 48;
    layout.canvasHeight = 32;
    HudShapeList shapes;
    HudMesh mesh;
    HudDrawResult result;
    ASSERT_TRUE(stage.prepare(layout, kCanvasWidth, shapes, mesh, result, false));
    EXPECT_EQ(result.samples, 4u);
    EXPECT_EQ(result.glow, 2.0f);
    EXPECT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.batches.size(), 1u);
    // Console units of 32 / 256 pixels, from the canvas's corner.
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 4.0f + 10.0f * 0.125f);
    EXPECT_EQ(mesh.canvasX0, 4);
    EXPECT_EQ(mesh.canvasY0, 8);
    EXPECT_EQ(mesh.canvasX1, 52);
    EXPECT_EQ(mesh.canvasY1, 40);

    // The shapes are cut at the canvas and their area (rows 8 to 16 of the target), which lies
    // at the planes' top.
    hud.draw(*context, mesh, *targetView, kCanvasWidth, kCanvasHeight, result.samples, result.glow);
    EXPECT_EQ(describe(context->takeRecords()),
              R"(OverlayVS/OverlayPS into 64x32x4 64x32x4 view 64x32 clip 4,0,16,8 blend over+over vertices 0+6
FullVS/CompositeSamplesPS into target view 64x32 clip 0,8,16,16 blend over vertices 0+3
)");

    // The same HUD again comes from the shape cache.
    ASSERT_TRUE(stage.prepare(layout, kCanvasWidth, shapes, mesh, result, false));
    EXPECT_EQ(mesh.reused, 1);
    EXPECT_EQ(title.draws, 2);
}

} // namespace
} // namespace qv
