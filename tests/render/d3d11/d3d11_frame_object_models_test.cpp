// The title's objects of a console frame become the Direct3D 11 renderer's models: the
// capture's object record, placed through the host's catalogue, reaches the model pass's
// list with the package's model at its pose and the frame's camera, and is drawn through
// the Vulkan executor over the console's picture.
#include "render/d3d11/d3d11_hub_probe.h"
#include "render/d3d11/model/world_read_back.h"
#include "render/d3d11/renderer_fixture.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame_input.h"
#include "render/scene/smoker_catalogue.h"
#include "render/scene/square_object_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace qv {
namespace {

using test::SquareCatalogue;
using test::turnedCamera;

using D3D11FrameObjectModelsTest = D3D11RendererFixture;

// Counts the primitives whose blocks it was asked to fill, and fills nothing.
class CountingFiller final : public ModelDrawFiller {
public:
    void fillDraw(const ModelDrawContext&, ModelDrawBlock&) const override { ++filled; }
    mutable int filled = 0;
};

// Hands the square's one node 1.5 units along the model's y, as a package's pose places a
// node off the model's origin; fills no block.
class RaisedNodeFiller final : public ModelDrawFiller {
public:
    void fillDraw(const ModelDrawContext&, ModelDrawBlock&) const override {}
    uint32_t fillNodes(const std::array<double, 3>& origin, std::vector<float>& rows) const override
    {
        rows.assign(28, 0.0f);
        for (size_t r = 0; r < 3; ++r) {
            rows[r * 4 + r] = 1.0f;
            rows[(3 + r) * 4 + r] = 1.0f;
            rows[r * 4 + 3] = float((r == 1 ? 1.5 : 0.0) - origin[r]);
        }
        std::fill_n(rows.begin() + 24, 4, 1.0f);
        return 1;
    }
};

// The smoking body's frame built through a renderer on modern objects with a depth: the
// body turned a quarter turn about the world's z (its x along the world's y).
void buildSmokingFrame(D3D11Renderer::Impl& impl, ModelCatalogue& catalogue)
{
    D3D11HubProbe::options(impl).depth = true;
    D3D11HubProbe::options(impl).objectsMode = LayerMode::modern;
    impl.setupTargets();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    D3D11HubProbe::scene(impl).objectModels = std::make_unique<SceneModels>();
    D3D11HubProbe::scene(impl).objectModels->catalogue = &catalogue;
    test::SmokingBodyFrame smoking;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(quarter), std::end(quarter), smoking.capture->frames[1].world.bodies[0].rotation);
    impl.buildFrame(smoking.input);
}

// Draws the frame built over the console's colour (64, 128, 191) and reads the picture
// back: the colour at a console pixel.
std::function<std::array<int, 3>(uint32_t, uint32_t)> drawOverConsole(D3D11Renderer::Impl& impl)
{
    ConsoleBatch world;
    world.batchKind = BatchKind::ground;
    world.sequence = 1;
    D3D11HubProbe::builder(impl).batches = {world};
    const float console[4] = {0.25f, 0.5f, 0.75f, 1};
    D3D11HubProbe::context(impl)->clearRenderTargetView(*D3D11HubProbe::planes(impl).made().mirrorTarget, console);
    impl.drawFrame();
    auto bytes = std::make_shared<std::vector<uint8_t>>(test::readBackLevel0(
        *D3D11HubProbe::device(impl), *D3D11HubProbe::context(impl), *D3D11HubProbe::planes(impl).made().mirror, 4));
    const uint32_t scale = std::max(D3D11HubProbe::options(impl).internalScale, 1u);
    const uint32_t width = D3D11HubProbe::planes(impl).made().mirror->desc().width;
    const bool bgra = D3D11HubProbe::planes(impl).made().mirror->desc().format == DXGI_FORMAT_B8G8R8A8_UNORM;
    return [bytes, scale, width, bgra](uint32_t x, uint32_t y) {
        const size_t i = (size_t(y * scale + scale / 2) * width + x * scale + scale / 2) * 4;
        const std::vector<uint8_t>& b = *bytes;
        return bgra ? std::array<int, 3>{b[i + 2], b[i + 1], b[i]} : std::array<int, 3>{b[i], b[i + 1], b[i + 2]};
    };
}

// The placed square's self-shadow slice is fitted around the sphere its placement gave it,
// so its shadow draw lands in the slice: the slice's middle holds the square's depth, not the
// far depth. The next frame, drawn from the same, keeps the slice as it is, and the picture
// through it is the one its drawing gave; the square moved draws its slice again, cleared
// first for the draw that reached it.
TEST_F(D3D11FrameObjectModelsTest, ThePlacedSquareCastsItsSelfShadowIntoTheSliceFittedAroundIt)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).depth = true;
    D3D11HubProbe::options(impl).objectsMode = LayerMode::modern;
    impl.setupTargets();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    SquareCatalogue catalogue;
    D3D11HubProbe::scene(impl).objectModels = std::make_unique<SceneModels>();
    D3D11HubProbe::scene(impl).objectModels->catalogue = &catalogue;
    auto capture = std::make_unique<SceneCapture>();
    Gpu gpu;
    test::keepSquareObject(*capture, gpu);
    FrameInput input;
    input.frame = 1;
    input.gpu = &gpu;
    input.capture = capture.get();
    impl.buildFrame(input);
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().placed.size(), 1u);
    const PlacedModelView& view = D3D11HubProbe::modelViews(impl).handed().placed[0].view;
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(view.sphereCentre[k], k == 2 ? -3.0 : 0.0, 1e-6) << k;
    EXPECT_NEAR(view.sphereRadius, std::sqrt(0.5), 1e-6);

    const plat::gfx::Box middle{1792, 1792, 0, 2304, 2304, 1};
    std::vector<std::array<int, 3>> first;
    // Moved to the side, the square takes its slice with it, which it is fitted around;
    // turned, it casts another shadow into it.
    const struct {
        const char* what;
        int32_t moved; // in the object record's units, to the side
        bool turned;
        int32_t drawn;
    } frames[] = {{"drawn", 0, false, 1}, {"kept", 0, false, 0}, {"moved", 1, false, 0}, {"turned", 0, true, 1}};
    for (const auto& f : frames) {
        if (f.moved != 0 || f.turned) {
            CaptureTransform& t = capture->frames[1].transforms[0];
            t.translation[0] += f.moved;
            if (f.turned)
                test::turnSquare(t);
            input.frame++;
            impl.buildFrame(input);
        }
        const auto pixel = drawOverConsole(impl);
        const D3D11ModelPass& pass = D3D11HubProbe::modelPass(impl);
        ASSERT_TRUE(pass.worldStatus.drawn)
            << pass.worldStatus.reason << " / " << D3D11HubProbe::modelViews(impl).line();
        ASSERT_EQ(pass.sliceIndices[0], 0);
        EXPECT_EQ(pass.worldStatus.shadowDraws, f.drawn) << f.what;
        EXPECT_EQ(pass.worldStatus.shadowClears, f.drawn) << f.what;
        EXPECT_EQ(pass.worldStatus.shadowsKept, 1 - f.drawn) << f.what;
        const std::vector<uint8_t> bytes = test::readBackBox(*D3D11HubProbe::device(impl),
                                                             *D3D11HubProbe::context(impl), *pass.shadowMap, 4, middle);
        std::vector<float> depths(bytes.size() / 4);
        std::memcpy(depths.data(), bytes.data(), bytes.size());
        EXPECT_LT(*std::max_element(depths.begin(), depths.end()), 1.0f)
            << "the square covers the slice's middle; " << f.what;
        std::vector<std::array<int, 3>> picture;
        for (uint32_t y = 0; y < 240; y += 2)
            for (uint32_t x = 0; x < 320; x += 2)
                picture.push_back(pixel(x, y));
        if (first.empty())
            first = picture;
        if (f.moved == 0 && !f.turned)
            EXPECT_EQ(picture, first) << "the picture through the kept slice; " << f.what;
        else
            EXPECT_NE(picture, first) << f.what;
    }
}

TEST_F(D3D11FrameObjectModelsTest, TheCapturesObjectRecordReachesTheModelPassAtItsPoseAndIsDrawn)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).depth = true;
    D3D11HubProbe::options(impl).objectsMode = LayerMode::modern;
    impl.setupTargets();
    ASSERT_TRUE(D3D11HubProbe::planes(impl).made().mirror);
    SquareCatalogue catalogue;
    auto filler = std::make_shared<CountingFiller>();
    catalogue.filler = filler;
    D3D11HubProbe::scene(impl).objectModels = std::make_unique<SceneModels>();
    D3D11HubProbe::scene(impl).objectModels->catalogue = &catalogue;

    auto capture = std::make_unique<SceneCapture>();
    Gpu gpu;
    test::keepSquareObject(*capture, gpu);
    CaptureFrame& kept = capture->frames[1];
    FrameInput input;
    input.frame = 1;
    input.gpu = &gpu;
    input.capture = capture.get();
    impl.buildFrame(input);

    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;
    ASSERT_EQ(resolver.reports.size(), 1u);
    EXPECT_EQ(resolver.reports[0].reason, "");
    EXPECT_EQ(resolver.reports[0].entry, "square");
    // The console's triangle the square stands for is hidden by its draw's sequence number.
    EXPECT_EQ(resolver.drawnAsModel, (std::vector<uint8_t>{1}));
    EXPECT_EQ(D3D11HubProbe::scene(impl).hiddenMarks, (std::vector<uint8_t>{0, 1}));
    uint32_t part = 0;
    EXPECT_EQ(D3D11HubProbe::scene(impl).classifyDraw(gpu.publishedDraws[0], part), DrawRoute::hidden);
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().placed.size(), 1u);
    const PlacedModelView& view = D3D11HubProbe::modelViews(impl).handed().placed[0].view;
    EXPECT_EQ(view.asset, &catalogue.square.asset);
    EXPECT_EQ(view.filler, filler.get()) << "the pose's filler of its draw blocks";
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(view.position[size_t(i)], 0.0, 1e-9) << i;
    const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(view.basis[i], identity[i], 1e-6f) << i;
    const CameraSource& camera = D3D11HubProbe::modelViews(impl).handed().camera;
    EXPECT_TRUE(camera.positioned);
    EXPECT_FLOAT_EQ(camera.lensH, 120.0f);
    EXPECT_EQ((std::array{camera.screenOffset[0], camera.screenOffset[1]}), (std::array{160.0f, 120.0f}));
    EXPECT_EQ(std::vector<float>(camera.rotation, camera.rotation + 9),
              std::vector<float>(turnedCamera, turnedCamera + 9));

    // Drawn after the world's batch over the console's picture: the square's red at the
    // display's centre, the console's colour beside it.
    const auto at = drawOverConsole(impl);
    ASSERT_TRUE(D3D11HubProbe::modelPass(impl).worldStatus.drawn)
        << D3D11HubProbe::modelPass(impl).worldStatus.reason << " / " << D3D11HubProbe::modelViews(impl).line();
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).worldStatus.modelsDrawn, 1);
    EXPECT_GT(filler->filled, 0) << "it filled the square's blocks";
    EXPECT_EQ(at(20, 20), (std::array<int, 3>{64, 128, 191}));
    const std::array<int, 3> model = at(160, 120);
    EXPECT_GT(model[0], 40);
    EXPECT_GT(model[0], 2 * model[1]) << model[0] << " " << model[1] << " " << model[2];

    // Without the depth switch no model can be drawn, and the object's report says why.
    D3D11HubProbe::options(impl).depth = false;
    impl.buildFrame(input);
    EXPECT_EQ(resolver.reports.at(0).reason, "modern.depth is off: a model is drawn into the scene's depth");
    EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().placed.empty());

    EXPECT_EQ(D3D11HubProbe::scene(impl).hiddenMarks, (std::vector<uint8_t>{0})) << "no model: the console draws it";
    D3D11HubProbe::options(impl).depth = true;

    // A model that draws its own exhausts makes its entry's exhaust and flame parts the
    // frame's world parts, which the title's own draws of them give way to.
    EXPECT_EQ(D3D11HubProbe::scene(impl).worldParts, 0u);
    catalogue.entry.parts = 1u << 11 | 1u << 14 | 1u << 12; // object_exhaust, object_flame, object_glow
    catalogue.exhausts = true;
    impl.buildFrame(input);
    EXPECT_EQ(D3D11HubProbe::scene(impl).worldParts, 1u << 11 | 1u << 14);
    catalogue.exhausts = false;
    catalogue.entry.parts = 0;

    // A frame whose kept frame holds no object record lends no model.
    kept.objects.clear();
    impl.buildFrame(input);
    EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().placed.empty());
    EXPECT_EQ(D3D11HubProbe::scene(impl).hiddenMarks, (std::vector<uint8_t>{0}));
}

// A body of the title's world block, kept with the capture's frame, smokes: its trail's
// record reaches the trails step placed from the camera, and its smoke covers the picture
// where the body stands, through the executor.
TEST_F(D3D11FrameObjectModelsTest, TheWorldBlocksSmokingBodyLeavesItsTrailInThePicture)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    test::SmokerCatalogue catalogue;
    buildSmokingFrame(impl, catalogue);

    const ModelResolver& resolver = D3D11HubProbe::scene(impl).objectModels->resolver;
    EXPECT_EQ(resolver.worldBodyTexts, (std::vector<std::string>{"drawn from pack/smoker"}));
    ASSERT_EQ(resolver.models.size(), 1u);
    EXPECT_EQ(resolver.models[0].identity, 0x0200000000000001ull);
    EXPECT_EQ(resolver.trailCount, 1u);
    // Its one puff, half its life old: 0.9111 of its size across, four units ahead of the
    // camera it is placed from.
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().puffs.size(), 1u);
    EXPECT_TRUE(D3D11HubProbe::modelViews(impl).handed().ribbons.empty());
    EXPECT_EQ(D3D11HubProbe::modelViews(impl).handed().effectOrigin, (std::array<double, 3>{0, 0, 2}));
    const TrailRecord& puff = D3D11HubProbe::modelViews(impl).handed().puffs[0];
    EXPECT_EQ(puff.rows[0], (std::array<float, 4>{0, 0, -4, 0.9111f}));
    EXPECT_FLOAT_EQ(puff.rows[1][0], -std::log(1.0f - 0.53f * 0.5451f));
    EXPECT_FLOAT_EQ(puff.rows[1][2], 1.0f);
    // The body is among the placed models at its place, with no model to draw: its package
    // lends none. Its axes are the body's turned a half turn about its z.
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().placed.size(), 1u);
    const PlacedModelView& body = D3D11HubProbe::modelViews(impl).handed().placed[0].view;
    EXPECT_EQ(body.asset, nullptr);
    EXPECT_EQ(body.position, (std::array<double, 3>{0, 0, -2}));
    EXPECT_EQ(body.basis, (std::array<float, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1}));
    // Its jet goes with it to the exhausts.
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().exhaustModels.size(), 1u);
    const ExhaustModel& jets = D3D11HubProbe::modelViews(impl).handed().exhaustModels[0];
    EXPECT_EQ(jets.model, 0u);
    EXPECT_EQ(jets.position, body.position);
    EXPECT_EQ(jets.basis, body.basis);
    ASSERT_EQ(jets.exhausts.size(), 1u);
    EXPECT_EQ(jets.exhausts[0].axis, (std::array<float, 3>{0, 0, 1}));

    const auto at = drawOverConsole(impl);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).effectStatus, "");
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).smokeDrawn, (std::array<uint32_t, 2>{1, 0}));
    // Beside the puff the console's colour; through its middle the blue behind is covered.
    EXPECT_EQ(at(20, 20), (std::array<int, 3>{64, 128, 191}));
    EXPECT_EQ(at(160, 60), (std::array<int, 3>{64, 128, 191}));
    EXPECT_LT(at(160, 120)[2], 191 - 40);
}

TEST_F(D3D11FrameObjectModelsTest, ASmokingMotorsFlameIsDrawnAlongItsDirectionFromItsPackage)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    // The motor burns a flame two units long, a quarter unit wide at its base, along the
    // model's x; the body stands turned a quarter turn about the world's z, and its model's
    // axes are the body's turned a half turn about its z, so the flame rises along the
    // world's -y: up the picture.
    test::SmokerCatalogue catalogue;
    catalogue.direction = {1, 0, 0};
    catalogue.flameLength = 2.0f;
    catalogue.flameRadius = 0.25f;
    catalogue.flameColour = {1.0f, 0.5f, 0.0f};
    buildSmokingFrame(impl, catalogue);

    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().flames.size(), 1u);
    const EffectFlame& flame = D3D11HubProbe::modelViews(impl).handed().flames[0];
    EXPECT_EQ(std::vector<double>(flame.position, flame.position + 3), (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(std::vector<float>(flame.axis, flame.axis + 3), (std::vector<float>{0, -1, 0}));
    EXPECT_FLOAT_EQ(flame.length, 2.0f);
    EXPECT_FLOAT_EQ(flame.radius, 0.25f);
    EXPECT_EQ(std::vector<float>(flame.colour, flame.colour + 3), (std::vector<float>{1.0f, 0.5f, 0.0f}));

    const auto at = drawOverConsole(impl);
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).effectStatus, "");
    EXPECT_EQ(D3D11HubProbe::modelPass(impl).flamesDrawn, 1u);
    // Above the puff at its base, inside the flame, the console's colour gains the flame's
    // red and half of it in green and no blue; below the puff and beside it nothing changes.
    const std::array<int, 3> flamed = at(160, 120 - 36);
    EXPECT_GT(flamed[0], 64 + 40) << flamed[0] << " " << flamed[1] << " " << flamed[2];
    EXPECT_GT(flamed[1], 128 + 10);
    EXPECT_EQ(flamed[2], 191);
    EXPECT_EQ(at(160, 120 + 36), (std::array<int, 3>{64, 128, 191}));
    EXPECT_EQ(at(20, 20), (std::array<int, 3>{64, 128, 191}));
    EXPECT_EQ(at(260, 120), (std::array<int, 3>{64, 128, 191}));
}

TEST_F(D3D11FrameObjectModelsTest, APosedModelIsPlacedAndDrawnByTheNodesItsPoseGives)
{
    auto renderer = make();
    start(*renderer);
    D3D11Renderer::Impl& impl = renderer->impl();
    D3D11HubProbe::options(impl).depth = true;
    D3D11HubProbe::options(impl).objectsMode = LayerMode::modern;
    impl.setupTargets();
    SquareCatalogue catalogue;
    catalogue.filler = std::make_shared<RaisedNodeFiller>();
    D3D11HubProbe::scene(impl).objectModels = std::make_unique<SceneModels>();
    D3D11HubProbe::scene(impl).objectModels->catalogue = &catalogue;
    auto capture = std::make_unique<SceneCapture>();
    Gpu gpu;
    test::keepSquareObject(*capture, gpu);
    FrameInput input;
    input.frame = 1;
    input.gpu = &gpu;
    input.capture = capture.get();
    impl.buildFrame(input);

    // The model stands at the world's origin; its node, and so its sphere, 1.5 units up its y.
    ASSERT_EQ(D3D11HubProbe::modelViews(impl).handed().placed.size(), 1u);
    const D3D11FramePlacedModel& placed = D3D11HubProbe::modelViews(impl).handed().placed[0];
    ASSERT_EQ(placed.nodes.size(), 1u);
    EXPECT_NEAR(placed.nodes[0][7], 1.5, 1e-6);
    EXPECT_NEAR(placed.view.sphereCentre[1], 1.5, 1e-6);
    EXPECT_NEAR(placed.view.sphereCentre[2], -3.0, 1e-6);

    // 1.5 units at distance 3 are 60 console pixels at the lens of 120: the square is drawn
    // there, not at the display's centre.
    const auto at = drawOverConsole(impl);
    ASSERT_TRUE(D3D11HubProbe::modelPass(impl).worldStatus.drawn) << D3D11HubProbe::modelPass(impl).worldStatus.reason;
    const auto red = [&](uint32_t x, uint32_t y) {
        const std::array<int, 3> c = at(x, y);
        return c[0] > 40 && c[0] > 2 * c[1];
    };
    EXPECT_FALSE(red(160, 120));
    EXPECT_TRUE(red(160, 60) || red(160, 180));
}

} // namespace
} // namespace qv
