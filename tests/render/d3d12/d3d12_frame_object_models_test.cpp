// The title's objects of a console frame become the Direct3D 12 renderer's models: with the
// host's catalogue lent, the capture's object record is placed through it, reaches the model
// frame at its pose with the frame's camera and is drawn by the model pass through the Vulkan
// executor; taking the lend back drops what was taken. A square placed off the picture's centre
// vertically lands on the rows the title's camera (y down) puts it, not mirrored nor shifted.
#include "d3d12_square_frame.h"

#include "core/title_module.h"
#include "platform/gfx/d3d12_device.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/frame/frame_models_objects.h"
#include "render/model_pass/model_pass_lighting.h"
#include "world/stage/stage_frame.h"

#include <array>
#include <cmath>
#include <cstring>

namespace qv::test {
namespace {

// The red and green channels' sums over a square of the console's picture.
std::array<uint64_t, 2> redGreenAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(
        D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, x, y, side, side, bytes, pitch));
    std::array<uint64_t, 2> sum{};
    for (uint32_t j = 0; j < side && !bytes.empty(); ++j)
        for (uint32_t i = 0; i < side; ++i) {
            sum[0] += bytes[size_t(j) * pitch + i * 4 + 2];
            sum[1] += bytes[size_t(j) * pitch + i * 4 + 1];
        }
    return sum;
}

// The renderer with depth and the objects drawn modern, and the model pass's draw of a frame
// lit by a lamp at the eye (which the square's material reflects in its own red) with the
// renderer's own model programs, every draw run by the device.
class D3D12FrameObjectModelsTest : public D3D12RendererRig {
protected:
    D3D12Renderer::Impl& startModern()
    {
        RendererOptions options;
        options.depth = true;
        options.objectsMode = LayerMode::modern;
        renderer = make({}, {}, options);
        start(*renderer);
        D3D12HubProbe::planes(renderer->impl()).setOptions(options);
        return renderer->impl();
    }

    static void drawLitByEye(D3D12Renderer::Impl& impl, D3D12ModelFrame& frame, ModelLighting& lit)
    {
        lit = *frame.look;
        lit.pointLights.push_back({frame.eye, 100.0f, {50.0f, 50.0f, 50.0f}});
        frame.look = &lit;
        // No self-shadow map: the sun reaches the square whole.
        drawWithShadowMap(impl, frame, [](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; });
    }

    // The frame's models drawn by the pass with its self-shadow map made by the maker.
    static void drawWithShadowMap(D3D12Renderer::Impl& impl, const D3D12ModelFrame& frame,
                                  const SelfShadowMap::Maker& maker)
    {
        impl.createModelPrograms();
        ASSERT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
        D3D12HubProbe::models(impl)->setShadowMapMaker(maker);
        D3D12HubProbe::models(impl)->drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
            << D3D12HubProbe::models(impl)->state().lastRefusal;
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
        for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
            ADD_FAILURE() << m;
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().world.instances, 1u)
            << D3D12HubProbe::models(impl)->state().world.reason;
    }

    std::unique_ptr<D3D12Renderer> renderer;
};

TEST_F(D3D12FrameObjectModelsTest, TheCapturesObjectRecordThroughTheLentCatalogueIsDrawnByTheModelPass)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    square.build(*renderer);
    ASSERT_NE(D3D12HubProbe::resolve(impl).objectModels, nullptr);

    const ModelResolver& resolver = D3D12HubProbe::resolve(impl).objectModels->resolver;
    ASSERT_EQ(resolver.reports.size(), 1u);
    EXPECT_EQ(resolver.reports[0].reason, "");
    EXPECT_EQ(resolver.reports[0].entry, "square");
    ASSERT_TRUE(D3D12HubProbe::modelCamera(impl).positioned);
    EXPECT_FLOAT_EQ(D3D12HubProbe::modelCamera(impl).lensH, 120.0f);
    EXPECT_EQ(
        std::vector<float>(D3D12HubProbe::modelCamera(impl).rotation, D3D12HubProbe::modelCamera(impl).rotation + 9),
        std::vector<float>(turnedCamera, turnedCamera + 9));

    // The model frame carries the placed square with one node at its place, from the eye.
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_NE(frame.placedModels, nullptr);
    ASSERT_EQ(frame.placedModels->size(), 1u);
    const PlacedModelView& view = frame.placedModels->front();
    EXPECT_EQ(view.asset, &square.catalogue.square.asset);
    // The title's object, as the title's cars are, is a moving body.
    EXPECT_EQ(view.bodyKind, 1u);
    EXPECT_TRUE(view.movingBody());
    const std::array<float, 12> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_EQ(view.nodeRows.size(), 28u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(view.nodeRows[i], identity[i], 1e-6f) << i;

    // The renderer's own model programs (reading the environment's cubes) draw it into the
    // console's picture, every draw run by the device: in its material's red where the square
    // projects, nothing far from it.
    const std::array<uint64_t, 2> before = redGreenAround(impl, 150, 110, 20);
    ModelLighting lit;
    drawLitByEye(impl, frame, lit);
    if (HasFatalFailure())
        return;
    const std::array<uint64_t, 2> drawn = redGreenAround(impl, 150, 110, 20);
    EXPECT_GT(drawn[0], before[0] + 400 * 100) << "the square's red where it projects";
    EXPECT_GT(drawn[0], 2 * drawn[1]) << "red " << drawn[0] << ", green " << drawn[1];
    EXPECT_EQ(redGreenAround(impl, 600, 400, 20), (std::array<uint64_t, 2>{})) << "and nowhere far from it";

    // Taking the lend back drops what was taken: the next frame has no models.
    renderer->lendCatalogue(nullptr);
    EXPECT_EQ(D3D12HubProbe::resolve(impl).objectModels, nullptr);
    D3D12ModelFrame after;
    ASSERT_TRUE(impl.prepareModelFrame(after, reason)) << reason;
    EXPECT_EQ(after.placedModels, nullptr);
}

// The square is drawn where the title drew the object it stands for: at the frame's models'
// marker, over what came before it and under the title's draws after it, as a green sprite
// the title draws over the object covers the square's red in the frame's picture.
TEST_F(D3D12FrameObjectModelsTest, TheModelsAreDrawnAtTheirMarkerUnderTheTitlesLaterDraws)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    square.catalogue.square.material.masked = true;
    renderer->lendCatalogue(&square.catalogue);
    keepSquareObject(*square.capture, square.gpu, square.camera);
    DrawCmd& sprite = square.gpu.publishedDraws.emplace_back();
    sprite.kind = DrawCmd::rectangle;
    sprite.vertexCount = 1;
    sprite.vertices[0].x = 120, sprite.vertices[0].y = 80;
    sprite.vertices[0].g = 255;
    sprite.width = 80, sprite.height = 80;
    sprite.sequence = 2;
    sprite.areaX2 = 319, sprite.areaY2 = 239;
    FrameInput input;
    input.frame = 1;
    input.gpu = &square.gpu;
    input.capture = square.capture.get();
    impl.buildTakenFrame(input);

    std::vector<std::pair<BatchKind, uint32_t>> markers;
    for (const ConsoleBatch& batch : D3D12HubProbe::builder(impl).batches)
        if (batch.batchKind == BatchKind::marker)
            markers.emplace_back(batch.batchKind, batch.sequence);
    EXPECT_EQ(markers, (std::vector<std::pair<BatchKind, uint32_t>>{{BatchKind::marker, 1}}))
        << "one marker, at the hidden draw the square stands for";

    impl.drawFrame();
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().world.instances, 1u) << D3D12HubProbe::modelViews(impl).worldText();
    const std::array<uint64_t, 2> covered = redGreenAround(impl, 150, 110, 20);
    EXPECT_GT(covered[1], 200u * 400u) << "the sprite's green over the square";
    EXPECT_LT(covered[0], covered[1] / 8) << "red " << covered[0] << ", green " << covered[1];
}

// The square's pixels around its middle: 40 × 40 of the console's picture.
std::vector<uint8_t> squarePixels(D3D12Renderer::Impl& impl)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(
        D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 140, 100, 40, 40, bytes, pitch));
    std::vector<uint8_t> out;
    for (uint32_t j = 0; j < 40 && !bytes.empty(); ++j)
        out.insert(out.end(), bytes.begin() + ptrdiff_t(j) * pitch, bytes.begin() + ptrdiff_t(j) * pitch + 160);
    return out;
}

// The square painted with a 4 × 4 picture of sixteen colours over texture places 0 to 2.5,
// read in the base slot through the addressing given (U × 3 + V), with a white occlusion
// texture in slot 3 when asked, read nearest or filtered alike.
struct PaintedSquare {
    PaintedSquare(uint8_t addressing, bool occlusion, bool occlusionNearest)
    {
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t texel[4] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t((i * 89) & 255), 255};
            std::copy(std::begin(texel), std::end(texel), colours.begin() + ptrdiff_t(i) * 4);
        }
        white.fill(255);
        ModelAssetView& asset = frame.catalogue.square.asset;
        const float uv[4][2] = {{2.5f, 2.5f}, {0, 2.5f}, {2.5f, 0}, {0, 0}};
        for (size_t v = 0; v < 4; ++v)
            std::memcpy(&frame.catalogue.square.vertices[v * ModelAssetView::vertexBytes + 20], uv[v], 8);
        textures[0].prepared = {0, false, 4, 4, {std::span<const uint8_t>(colours)}};
        textures[1].prepared = {0, false, 4, 4, {std::span<const uint8_t>(white)}};
        part.facts.baseColour = {1, 1, 1, 1};
        part.facts.alphaMode = 1;
        part.facts.occlusionStrength = 1;
        part.slots[0].texture = 0;
        part.slots[0].wrapU = uint8_t(addressing / 3);
        part.slots[0].wrapV = uint8_t(addressing % 3);
        if (occlusion) {
            part.slots[3].texture = 1;
            part.slots[3].wrapU = part.slots[0].wrapU;
            part.slots[3].wrapV = part.slots[0].wrapV;
            part.slots[3].nearest = occlusionNearest;
        }
        asset.materialParts = std::span(&part, 1);
        asset.textures = textures;
    }
    SquareFrame frame;
    std::array<uint8_t, 64> colours{};
    std::array<uint8_t, 64> white{};
    std::array<ModelTextureRefView, 2> textures;
    ModelMaterialPart part;
};

// A draw whose textures all filter through one addressing goes through the one-sampler program
// with that addressing's sampler: its picture is the general program's to the bit (the same
// square beside a white occlusion texture read nearest, which only the general program
// reads), and another addressing paints the square otherwise.
TEST_F(D3D12FrameObjectModelsTest, AOneSamplerDrawPaintsWhatTheGeneralProgramPaintsThroughItsOwnAddressing)
{
    struct Drawn {
        std::vector<uint8_t> pixels;
        uint32_t oneSampler = 0;
    };
    const auto draw = [&](uint8_t addressing, bool occlusion, bool nearest) {
        D3D12Renderer::Impl& impl = startModern();
        PaintedSquare square(addressing, occlusion, nearest);
        square.frame.build(*renderer);
        D3D12ModelFrame frame;
        std::string reason;
        EXPECT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
        ModelLighting lit;
        drawLitByEye(impl, frame, lit);
        Drawn out{squarePixels(impl), D3D12HubProbe::models(impl)->state().world.oneSamplerCalls};
        renderer->lendCatalogue(nullptr);
        return out;
    };
    // Clamped in U, mirrored in V.
    const Drawn one = draw(5, true, false);
    if (HasFatalFailure())
        return;
    const Drawn general = draw(5, true, true);
    const Drawn wrapped = draw(0, true, false);
    EXPECT_EQ(one.oneSampler, 1u);
    EXPECT_EQ(general.oneSampler, 0u);
    EXPECT_EQ(wrapped.oneSampler, 1u);
    ASSERT_EQ(one.pixels.size(), 40u * 160u);
    EXPECT_TRUE(one.pixels == general.pixels) << "the one-sampler program's square is the general program's";
    size_t differing = 0;
    for (size_t i = 0; i < one.pixels.size() && i < wrapped.pixels.size(); ++i)
        differing += one.pixels[i] != wrapped.pixels[i];
    EXPECT_GT(differing, 400u) << "the square's own addressing paints it";
}

// A title whose smoke routine wrote a sprite's command and made a captured vertex.
constexpr int smokePart = 13;
constexpr uint32_t smokeWriter = 0x80020000;
constexpr uint32_t smokePc = 0x80012340;

class SmokeTitle final : public TitleModule {
public:
    int routineKindAt(uint32_t writer) const override { return writer == smokeWriter ? smokePart : 0; }
    int partOfVertex(uint32_t pc) const override { return pc == smokePc ? smokePart : 0; }
};

// Beside the square, the title's smoke sprite its routine drew at a vertex it made: the frame
// lifts the sprite into view space at that vertex's depth, as the four corners of a 3D quad,
// and the frame's report counts it by its part; one the lift finds no vertex for stays flat
// and is counted as not placed.
TEST_F(D3D12FrameObjectModelsTest, AnObjectPartsSpriteIsLiftedIntoViewSpaceAtItsRoutinesVertex)
{
    SmokeTitle title;
    RendererOptions options;
    options.depth = true;
    options.objectsMode = LayerMode::modern;
    renderer = make({}, {}, options, {}, &title);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);

    SquareFrame square;
    renderer->lendCatalogue(&square.catalogue);
    keepSquareObject(*square.capture, square.gpu, square.camera);
    // The smoke's vertex, 600 units ahead at the screen's (200, 100), through the square's
    // transform.
    CaptureFrame& kept = square.capture->frames[1];
    CaptureVertex& puff = kept.vertices.emplace_back();
    puff.z = -600;
    puff.sx = 200, puff.sy = 100, puff.sz = 600;
    puff.pc = smokePc;
    puff.transform = 0;
    kept.coordMap[uint32_t(uint16_t(200)) | uint32_t(uint16_t(100)) << 16].push_back(
        uint32_t(kept.vertices.size() - 1));
    for (const int32_t x : {200, 40}) {
        DrawCmd& sprite = square.gpu.publishedDraws.emplace_back();
        sprite.kind = DrawCmd::rectangle;
        sprite.vertexCount = 1;
        sprite.vertices[0].x = x, sprite.vertices[0].y = 100;
        sprite.vertices[0].r = sprite.vertices[0].g = sprite.vertices[0].b = 200;
        sprite.width = 8, sprite.height = 6;
        sprite.blend = 1;
        sprite.sequence = uint32_t(square.gpu.publishedDraws.size());
        sprite.areaX2 = 319, sprite.areaY2 = 239;
        sprite.sourceAddress = 0x80100000 + 0x40 * sprite.sequence;
        square.capture->recordStorePc(sprite.sourceAddress, smokeWriter);
    }
    FrameInput input;
    input.frame = 1;
    input.gpu = &square.gpu;
    input.capture = square.capture.get();
    impl.buildTakenFrame(input);

    const ConsoleFrameBuilder& builder = D3D12HubProbe::builder(impl);
    const auto batchOf = [&](uint32_t sequence) -> const ConsoleBatch* {
        for (const ConsoleBatch& batch : builder.batches)
            if (batch.sequence == sequence && batch.batchKind == BatchKind::draw)
                return &batch;
        return nullptr;
    };
    const ConsoleBatch* lifted = batchOf(2);
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->is3D, 1);
    ASSERT_EQ(lifted->vertexCount, 6u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(builder.vertices[lifted->firstVertex + i].z, 600.0f, 1.0f) << "at its vertex's depth";
    const ConsoleBatch* flat = batchOf(3);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->is3D, 0) << "no vertex of its part where it stands";
    const std::string report = renderer->info("frame");
    EXPECT_NE(report.find("  object parts in view space: object_smoke 1 placed, 1 not\n"), std::string::npos) << report;
}

// The placed square's self-shadow slice is fitted around the sphere its placement gave it:
// the slice's rows carry the square's middle (its node's place, three units ahead) into the
// slice, within its depth, and its shadow draw reaches the slice; the next frame, drawn from
// the same, keeps the slice.
TEST_F(D3D12FrameObjectModelsTest, ThePlacedSquaresSelfShadowSliceHoldsTheSquare)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    square.build(*renderer);
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_NE(frame.placedModels, nullptr);
    ASSERT_EQ(frame.placedModels->size(), 1u);
    const PlacedModelView& view = frame.placedModels->front();
    EXPECT_NEAR(view.sphereRadius, std::sqrt(0.5), 1e-6);
    ASSERT_EQ(view.nodeRows.size(), 28u);
    // The square's middle from the eye, through its node's rows.
    std::array<double, 3> middle{};
    for (size_t r = 0; r < 3; ++r)
        middle[r] = -3.0 * view.nodeRows[r * 4 + 2] + view.nodeRows[r * 4 + 3];

    impl.createModelPrograms();
    ASSERT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
    D3D12HubProbe::models(impl)->setShadowMapMaker([&](uint32_t slices, uint32_t, D3D12Texture& map, std::string& why) {
        D3D12TextureDesc desc;
        desc.width = desc.height = 16;
        desc.slices = slices;
        desc.format = DXGI_FORMAT_D32_FLOAT;
        desc.depth = true;
        return D3D12HubProbe::gpu(impl).createCommittedTexture(desc, map, &why);
    });
    for (const uint32_t drawn : {1u, 0u}) {
        D3D12HubProbe::models(impl)->drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
        const D3D12ModelPassState& s = D3D12HubProbe::models(impl)->state();
        EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
        ASSERT_EQ(s.world.slices, 1u) << s.world.reason;
        EXPECT_EQ(s.world.shadowCalls, drawn);
        EXPECT_EQ(s.world.shadowClears, drawn);
        EXPECT_EQ(s.world.shadowsKept, 1 - drawn);
        ASSERT_FALSE(s.slots.shadows.empty());
        const std::array<float, 16>& rows = s.slots.shadows[0].matrix;
        std::array<double, 3> inSlice{};
        for (size_t r = 0; r < 3; ++r)
            inSlice[r] = rows[r * 4] * middle[0] + rows[r * 4 + 1] * middle[1] + rows[r * 4 + 2] * middle[2] +
                         rows[r * 4 + 3];
        EXPECT_LT(std::abs(inSlice[0]), 0.1) << "across the slice";
        EXPECT_LT(std::abs(inSlice[1]), 0.1) << "up the slice";
        EXPECT_GT(inSlice[2], 0.0);
        EXPECT_LT(inSlice[2], 1.0);
    }
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
}

// The square's face turned to the frame's sun (the model pass's own key light, on a slant to
// it) is not shadowed by the square's own slice: drawn with a whole self-shadow map of one
// slice, which holds the square's depth, it shows the red it shows with no map at all,
// where no slice takes any sun away.
TEST_F(D3D12FrameObjectModelsTest, TheSquaresSunlitFaceIsNotShadowedByItsOwnSlice)
{
    // The square's red drawn by a renderer of its own whose pass makes its map by the maker.
    const auto drawnRed = [&](const SelfShadowMap::Maker& maker, uint32_t slices) -> uint64_t {
        D3D12Renderer::Impl& impl = startModern();
        SquareFrame square;
        square.build(*renderer);
        D3D12ModelFrame frame;
        std::string reason;
        EXPECT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
        if (!frame.placedModels)
            return 0;
        drawWithShadowMap(impl, frame, maker);
        const D3D12ModelPassState& s = D3D12HubProbe::models(impl)->state();
        EXPECT_EQ(s.world.slices, slices) << s.world.reason;
        EXPECT_EQ(s.world.shadowCalls, slices);
        if (slices > 0) {
            // The slice was drawn: its middle holds the square's depth.
            std::vector<uint8_t> depth;
            uint32_t width = 0, rows = 0;
            EXPECT_TRUE(readSubresource(D3D12HubProbe::gpu(impl),
                                        const_cast<D3D12Texture&>(D3D12HubProbe::models(impl)->shadowMap().map), 0, 4,
                                        depth, width, rows, reason))
                << reason;
            const size_t side = D3D12HubProbe::models(impl)->shadowMap().side;
            float middle = 1.0f;
            if (depth.size() == side * side * 4)
                std::memcpy(&middle, &depth[(side / 2 * side + side / 2) * 4], 4);
            EXPECT_GT(middle, 0.0f);
            EXPECT_LT(middle, 1.0f) << "the square's depth in the middle of its slice";
        }
        return redGreenAround(impl, 150, 110, 20)[0];
    };
    const uint64_t whole = drawnRed([](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; }, 0);
    ASSERT_GT(whole, 400u * 60) << "the sun's red on the square";
    // A map of the size the slices are fitted to, of one slice (four refused, as by a device
    // short of memory).
    const uint64_t shadowed = drawnRed(
        [&](uint32_t slices, uint32_t side, D3D12Texture& map, std::string& why) {
            if (slices == SelfShadowMap::mostSlices) {
                why = "not four";
                return false;
            }
            return shadowMapMaker(D3D12HubProbe::gpu(renderer->impl()))(slices, side, map, why);
        },
        1);
    EXPECT_GT(shadowed * 100, whole * 97) << "with its slice " << shadowed << ", without " << whole;
    EXPECT_LT(shadowed * 100, whole * 103) << "with its slice " << shadowed << ", without " << whole;
}

// The whole console picture's bytes.
std::vector<uint8_t> consolePicture(D3D12Renderer::Impl& impl)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0,
                                                       D3D12HubProbe::planes(impl).vramMirror.width,
                                                       D3D12HubProbe::planes(impl).vramMirror.height, bytes, pitch));
    return bytes;
}

// A still square's slice is kept from frame to frame, drawn from the same inputs, and the
// picture drawn through the kept slice is the one its drawing gave. Moved a metre to the side
// (its object record placed further along), the square takes the slice fitted around it
// along; turned, it draws its slice again.
TEST_F(D3D12FrameObjectModelsTest, AStillSquaresSliceIsKeptAndDrawnAgainOnceItMoves)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    square.build(*renderer);
    impl.createModelPrograms();
    ASSERT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
    D3D12HubProbe::models(impl)->setShadowMapMaker(
        [&](uint32_t slices, uint32_t side, D3D12Texture& map, std::string& why) {
            if (slices == SelfShadowMap::mostSlices) {
                why = "not four";
                return false;
            }
            return shadowMapMaker(D3D12HubProbe::gpu(impl))(slices, side, map, why);
        });
    const auto drawFrame = [&] {
        ++D3D12HubProbe::framesBuilt(impl);
        D3D12ModelFrame frame;
        std::string reason;
        EXPECT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
        D3D12HubProbe::models(impl)->drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
        const D3D12ModelPassState& s = D3D12HubProbe::models(impl)->state();
        EXPECT_EQ(s.refusedDraws, 0u) << s.lastRefusal;
        EXPECT_EQ(s.world.slices, 1u) << s.world.reason;
        EXPECT_EQ(s.slots.shadowIndex[0], 0);
        return consolePicture(impl);
    };
    const D3D12ModelPassState& s = D3D12HubProbe::models(impl)->state();
    const std::vector<uint8_t> drawn = drawFrame();
    EXPECT_EQ(s.world.shadowCalls, 1u);
    EXPECT_EQ(s.world.shadowsKept, 0u);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(drawFrame(), drawn) << "the picture through the kept slice";
        EXPECT_EQ(s.world.shadowCalls, 0u);
        EXPECT_EQ(s.world.shadowClears, 0u);
        EXPECT_EQ(s.world.shadowsKept, 1u);
        // The models' line says the slice was kept rather than that nothing was drawn.
        const std::string topic = renderer->info("models");
        const size_t from = topic.find("; 0 shadow calls into 1 slice of 4096x4096");
        ASSERT_NE(from, std::string::npos) << topic;
        const std::string line = topic.substr(from, topic.find('\n', from) - from);
        EXPECT_TRUE(line.ends_with(", 1 kept from the frame before")) << line;
    }
    CaptureTransform& t = square.capture->frames[1].transforms[0];
    for (const bool turned : {false, true}) {
        if (turned)
            turnSquare(t);
        else
            t.translation[0] += 1;
        resolveObjectModels(*D3D12HubProbe::resolve(impl).objectModels, D3D12HubProbe::resolve(impl), *square.capture,
                            &square.gpu.publishedDraws);
        impl.takeObjectModels();
        EXPECT_NE(drawFrame(), drawn);
        EXPECT_EQ(s.world.shadowCalls, turned ? 1u : 0u) << "the turned square's slice drawn again";
        EXPECT_EQ(s.world.shadowClears, turned ? 1u : 0u);
        EXPECT_EQ(s.world.shadowsKept, turned ? 0u : 1u);
    }
}

// A light of the frame's stage becomes a lamp of the model pass's grid and lights the square
// where it faces it, through the renderer's own model programs: the square in front of a lamp
// at the eye shows far more red than unlit, and none more when the lamp faces away from it.
TEST_F(D3D12FrameObjectModelsTest, AStageLampLightsThePlacedModelThroughTheLampGrid)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    square.build(*renderer);
    ASSERT_NE(D3D12HubProbe::resolve(impl).objectModels, nullptr);

    const auto drawnRed = [&](const std::vector<StageLight>& lights) -> uint64_t {
        D3D12HubProbe::resolve(impl).stage.lights = lights;
        resolveObjectModels(*D3D12HubProbe::resolve(impl).objectModels, D3D12HubProbe::resolve(impl), *square.capture,
                            &square.gpu.publishedDraws);
        impl.takeObjectModels();
        ++D3D12HubProbe::framesBuilt(impl); // a frame of its own: the grid is built again
        D3D12ModelFrame frame;
        std::string reason;
        EXPECT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
        EXPECT_EQ(frame.lamps.size(), lights.size());
        impl.createModelPrograms();
        EXPECT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
        D3D12HubProbe::models(impl)->setShadowMapMaker(
            [](uint32_t, uint32_t, D3D12Texture&, std::string&) { return false; });
        D3D12HubProbe::models(impl)->drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
        for (const std::string& m : static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(impl).device())->messages())
            ADD_FAILURE() << m;
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().world.instances, 1u)
            << D3D12HubProbe::models(impl)->state().world.reason;
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().gridInUse, !lights.empty());
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().grid.stats.lamps, uint32_t(lights.size()));
        return redGreenAround(impl, 150, 110, 20)[0];
    };

    const uint64_t unlit = drawnRed({});
    // A white lamp at the eye with a face of a centimetre turned to the square (down the
    // world's -z), lighting it as strongly as the tests' eye light does.
    StageLight lamp;
    lamp.reach = 100.0f;
    lamp.colour[0] = lamp.colour[1] = lamp.colour[2] = 50.0f;
    lamp.facing[2] = -1.0f;
    lamp.radius = 0.01f;
    const uint64_t lit = drawnRed({lamp});
    EXPECT_GT(lit, unlit + 400 * 100) << "unlit " << unlit << ", lit " << lit;
    lamp.facing[2] = 1.0f;
    EXPECT_EQ(drawnRed({lamp}), unlit) << "a lamp facing away lights nothing";
    // Beyond its reach it lights nothing either.
    lamp.facing[2] = -1.0f;
    lamp.reach = 2.0f;
    EXPECT_EQ(drawnRed({lamp}), unlit);
}

// The first and last rows of the console's picture with the square's red across a band of
// columns at the centre (-1 when there are none).
std::array<int32_t, 2> redRows(D3D12Renderer::Impl& impl, uint32_t x, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, x, 0, width, height,
                                                       bytes, pitch));
    std::array<int32_t, 2> rows = {-1, -1};
    for (uint32_t j = 0; j < height && !bytes.empty(); ++j) {
        uint32_t red = 0;
        for (uint32_t i = 0; i < width; ++i) {
            const uint8_t* texel = &bytes[size_t(j) * pitch + i * 4];
            red += texel[2] > 40 && texel[2] > 2 * texel[1];
        }
        if (red * 2 < width)
            continue;
        if (rows[0] < 0)
            rows[0] = int32_t(j);
        rows[1] = int32_t(j);
    }
    return rows;
}

// The row the frame's camera projects a world point to: the view is the camera's rotation of
// the point from the eye, x right, y down, z ahead, and a row is the screen's offset plus the
// lens times y over z.
float rowOf(const D3D12ModelFrame& frame, const std::array<float, 3>& point)
{
    float view[3] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            view[r] += frame.cameraRotation[size_t(r) * 3 + c] * (point[size_t(c)] - float(frame.eye[size_t(c)]));
    return frame.screenOffset[1] + frame.lensH * view[1] / view[2];
}

struct OffCentreCase {
    const char* name;
    float shift; // the square's move along the world's y, which the camera keeps as its y (down)
};

void PrintTo(const OffCentreCase& c, std::ostream* out)
{
    *out << c.name;
}

class D3D12OffCentreModelTest : public D3D12FrameObjectModelsTest,
                                public ::testing::WithParamInterface<OffCentreCase> {};

TEST_P(D3D12OffCentreModelTest, ThePlacedModelIsDrawnOnTheRowsTheTitlesCameraPutsIt)
{
    D3D12Renderer::Impl& impl = startModern();
    SquareFrame square;
    std::vector<uint8_t>& vertices = square.catalogue.square.vertices;
    for (size_t v = 0; v < 4; ++v) {
        float y = 0.0f;
        std::memcpy(&y, &vertices[v * ModelAssetView::vertexBytes + 4], 4);
        y += GetParam().shift;
        std::memcpy(&vertices[v * ModelAssetView::vertexBytes + 4], &y, 4);
    }
    square.build(*renderer);

    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_NE(frame.placedModels, nullptr);
    ASSERT_EQ(frame.placedModels->size(), 1u);
    // The square's node stands at the world's origin, so its top and bottom edges are its own
    // corners' y at its distance, -3 along the world's z.
    const float top = rowOf(frame, {0.0f, GetParam().shift - 0.5f, -3.0f});
    const float bottom = rowOf(frame, {0.0f, GetParam().shift + 0.5f, -3.0f});
    ASSERT_LT(top, bottom) << "the camera's y is down";
    ASSERT_GT(std::abs((top + bottom) / 2 - frame.screenOffset[1]), 30.0f) << "clearly off the centre";

    ModelLighting lit;
    drawLitByEye(impl, frame, lit);
    if (HasFatalFailure())
        return;

    const std::array<int32_t, 2> rows = redRows(impl, 150, 20, 240);
    EXPECT_NEAR(float(rows[0]), top, 2.0f) << "drawn on rows " << rows[0] << ".." << rows[1];
    EXPECT_NEAR(float(rows[1]) + 1, bottom, 2.0f) << "drawn on rows " << rows[0] << ".." << rows[1];
}

INSTANTIATE_TEST_SUITE_P(Placements, D3D12OffCentreModelTest,
                         ::testing::Values(OffCentreCase{"below", 1.0f}, OffCentreCase{"above", -1.0f}),
                         [](const ::testing::TestParamInfo<OffCentreCase>& info) { return info.param.name; });

} // namespace
} // namespace qv::test
