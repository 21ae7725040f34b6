// The model pass's world run drawn through the Vulkan executor on lavapipe: a placed model
// lands over the console's picture where its vertices and node rows put it, lit by the sun
// it faces, stands on the floor and shows in the floor's reflection; its steps pass their
// scopes in order.
#include "model_pass_fixture.h"
#include "render/d3d11/model/d3d11_model_environment_key.h"
#include "render/model_pass/burning_nozzle.h"
#include "render/model_pass/exhaust_placement.h"
#include "render/model_pass/model_frame_views.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

constexpr uint32_t kSide = 64;

// A square facing the camera, x and y in -0.5..0.5 at distance 3, its normal towards the
// camera, on node 0.
std::vector<uint8_t> squareVertices()
{
    std::vector<uint8_t> bytes(4 * 48, 0);
    const float corners[4][3] = {{-0.5f, -0.5f, 3}, {0.5f, -0.5f, 3}, {-0.5f, 0.5f, 3}, {0.5f, 0.5f, 3}};
    const int16_t towardCamera[2] = {32767, 32767}; // (0, 0, -1) in octahedral form
    for (size_t v = 0; v < 4; ++v) {
        std::memcpy(&bytes[v * 48], corners[v], 12);
        std::memcpy(&bytes[v * 48 + 12], towardCamera, 4);
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(&bytes[v * 48 + 36], &white, 4);
    }
    return bytes;
}

class D3D11ModelDrawPictureTest : public qv::test::ModelPassFixture {
protected:
    void SetUp() override
    {
        ModelPassFixture::SetUp();
        makeTargets(kSide);
        const std::vector<uint8_t> vertices = squareVertices();
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        copy.vertices = buffer(uint32_t(vertices.size()), kBindVertexBuffer, vertices.data(), D3d11Usage::Immutable);
        copy.indices = buffer(sizeof indices, kBindIndexBuffer, indices, D3d11Usage::Immutable);
        copy.primitives = {{0, 6, 0, false}};
        nodeRows = {Float4{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0},
                    {0, 1, 0, 0},       {0, 0, 1, 0}, {1, 1, 1, 1}};
        material[0] = {0.8f, 0.2f, 0.2f, 1}; // mtBase
        material[2] = {0, 1, 1, 1};          // not metallic, fully rough
        material[5] = {100, 400, 1, 1};      // double-sided
        material[8] = {500, 1500, 1, 0};
        D3D11PlacedModel placed;
        placed.copy = &copy;
        placed.nodeRows = nodeRows;
        placed.materials = std::span(&material, 1);
        models = {placed};

        // The sun behind the camera; the floor one unit below it.
        block.mfSun = {0, 0, -1, 0};
        block.mfSunE = {1, 1, 1, 1};
        block.mfTexel = {0, 0, 0, 1};
        block.mfFloor = {0.2f, 0.2f, 0.2f, 0}; // polished: its reflection blurred the least
        frame.models = &models;
        frame.floorAsked = true;
    }

    // The console's picture, which the models are drawn over, and a far depth.
    std::vector<uint8_t> draw()
    {
        const float console[4] = {0.25f, 0.5f, 0.75f, 1};
        clearPicture(console);
        pass.drawModels(device.get(), context.get(), frame);
        return readBack(*picture);
    }

    D3D11ModelCopy copy;
    std::vector<Float4> nodeRows;
    std::array<Float4, 43> material{};
    std::vector<D3D11PlacedModel> models;
};

TEST_F(D3D11ModelDrawPictureTest, APlacedModelIsDrawnLitOverTheConsolePictureWithItsFloorReflection)
{
    const std::vector<uint8_t> lit = draw();
    ASSERT_TRUE(pass.worldStatus.drawn) << pass.worldStatus.reason;
    EXPECT_EQ(pass.worldStatus.modelsDrawn, 1);
    EXPECT_EQ(pass.worldStatus.opaqueDraws, 1);
    EXPECT_EQ(pass.worldStatus.depthDraws, 1);
    EXPECT_EQ(pass.worldStatus.totalDraws, 3); // the floor, the model's depth and its shading
    EXPECT_TRUE(pass.reflectionMade);
    // Its self-shadow: one slice, one draw into it.
    EXPECT_EQ(pass.shadowSlicesMade, 1);
    EXPECT_EQ(pass.sliceIndices[0], 0);
    EXPECT_EQ(pass.worldStatus.shadowDraws, 1);

    // Above the horizon and beside the model: the console's picture, untouched.
    EXPECT_EQ(at(lit, 8, 8), (std::array<int, 4>{64, 128, 191, 255}));
    // The model, lit head-on: its base colour over pi, and no more than a little highlight.
    const std::array<int, 4> model = at(lit, 32, 30);
    EXPECT_NEAR(model[0], 0.8 / 3.14159265 * 255, 6);
    EXPECT_NEAR(model[1], 0.2 / 3.14159265 * 255, 6);
    // The floor below the horizon, and the model's mirror image in it, half over the floor.
    const std::array<int, 4> floor = at(lit, 8, 52);
    EXPECT_NEAR(floor[0], 51, 1);
    EXPECT_NEAR(floor[1], 51, 1);
    const std::array<int, 4> mirrored = at(lit, 32, 53);
    EXPECT_NEAR(mirrored[0], 0.5 * 51 + 0.5 * model[0], 3);
    EXPECT_NEAR(mirrored[1], 0.5 * 51 + 0.5 * model[1], 3);
    // The model stands in front of the floor where they meet.
    EXPECT_EQ(at(lit, 32, 36), model);

    EXPECT_EQ(pass.worldStatus.occlusion, "off");
    // Occlusion and contact shadows asked: made over the whole picture.
    block.mfAo[3] = 3.0f;
    frame.depthShaderView = depthShaderView.get();
    draw();
    EXPECT_EQ(pass.worldStatus.occlusion, "occlusion (GTAO) and contact shadows over 64x64");
    EXPECT_EQ(pass.occlusion.width, kSide);
    // Without a depth to read it is wanted but not made.
    frame.depthShaderView = nullptr;
    draw();
    EXPECT_EQ(pass.worldStatus.occlusion, "wanted, not made");
    block.mfAo[3] = 0.0f;

    // With the sun behind it the model's face gets no light.
    block.mfSun = {0, 0, 1, 0};
    const std::vector<uint8_t> dark = draw();
    EXPECT_LE(at(dark, 32, 30)[0], 2);
    EXPECT_EQ(at(dark, 8, 8), (std::array<int, 4>{64, 128, 191, 255}));
}

TEST_F(D3D11ModelDrawPictureTest, TheDepthIsLaidFirstOnlyWhenTheSurveyFindsSomethingOpaqueOrADebugView)
{
    block.mfAo[3] = 3.0f;
    draw();
    EXPECT_EQ(pass.survey.opaqueCalls, 1u);
    EXPECT_EQ(pass.survey.seeThroughCalls, 0u);
    EXPECT_EQ(pass.survey.firstOpaque, "a model part 0");
    EXPECT_TRUE(pass.depthPrepass);
    EXPECT_EQ(pass.worldStatus.depthDraws, 1);
    EXPECT_EQ(pass.worldStatus.occlusion, "occlusion (GTAO) and contact shadows over 64x64");

    // Glass alone: nothing opaque, so no depth first and no occlusion.
    copy.primitives[0].transparent = true;
    draw();
    EXPECT_EQ(pass.survey.opaqueCalls, 0u);
    EXPECT_EQ(pass.survey.seeThroughCalls, 1u);
    EXPECT_EQ(pass.survey.firstSeeThrough, "a model part 0");
    EXPECT_FALSE(pass.depthPrepass);
    EXPECT_EQ(pass.worldStatus.depthDraws, 0);
    EXPECT_EQ(pass.worldStatus.glassDraws, 1);
    EXPECT_EQ(pass.worldStatus.occlusion, "off");

    // A debug view lays the depth whatever it shades.
    frame.viewMode = 3;
    draw();
    EXPECT_TRUE(pass.survey.debugView);
    EXPECT_TRUE(pass.depthPrepass);
}

TEST_F(D3D11ModelDrawPictureTest, TheStepsPassTheirScopesInOrderAndAMissingCopyDropsOnlyItsModel)
{
    D3D11PlacedModel missing;
    models.insert(models.begin(), missing);
    frame.floorAsked = false;
    draw();
    const std::vector<std::string> expected = {"models environment",   "models shadows",         "models floor map",
                                               "models reflection",    "models backdrop",        "models depth",
                                               "models depth resolve", "models opaque barriers", "models opaque",
                                               "models glass",         "models exhausts",        "models over"};
    EXPECT_EQ(pass.scopes, expected);
    EXPECT_EQ(pass.openScope, nullptr);
    EXPECT_EQ(pass.worldStatus.modelsDrawn, 1);
    EXPECT_EQ(pass.worldStatus.totalDraws, 2);
    EXPECT_FALSE(pass.reflectionMade);
    EXPECT_EQ(pass.lastWorldFrame, pass.frameCounter);

    // The environment was captured on the first run; the same lighting keeps it, a new
    // ground light and a new studio under the studio's lighting capture it again.
    EXPECT_EQ(pass.environmentCaptures, 1u);
    draw();
    EXPECT_EQ(pass.environmentCaptures, 1u);
    block.mfGround = {0.5f, 0.5f, 0.5f, 0};
    draw();
    EXPECT_EQ(pass.environmentCaptures, 2u);
    std::vector<uint8_t> studio(kModelStudioBytes, 0);
    frame.studio = studio;
    draw();
    EXPECT_EQ(pass.environmentCaptures, 2u); // zero bytes hash to 0, as no studio does
    studio[0] = 1;
    draw();
    EXPECT_EQ(pass.environmentCaptures, 3u);

    // The wireframe view adds its sweep and leaves out the reflection and the occlusion.
    frame.viewMode = 7;
    frame.floorAsked = true;
    block.mfAo[3] = 1.0f;
    frame.depthShaderView = depthShaderView.get();
    draw();
    EXPECT_EQ(pass.worldStatus.wireframeDraws, 1);
    EXPECT_FALSE(pass.reflectionMade);
    EXPECT_EQ(pass.worldStatus.occlusion, "off");
    EXPECT_NE(std::find(pass.scopes.begin(), pass.scopes.end(), "models wireframe"), pass.scopes.end());
    frame.viewMode = 0;
    frame.floorAsked = false;
    block.mfAo[3] = 0.0f;

    // 128 models: the first 127 drawn and the count noted once.
    models.resize(128, models[1]);
    draw();
    EXPECT_EQ(pass.worldStatus.modelsDrawn, 126);
    ASSERT_EQ(pass.notes.size(), 1u);
    EXPECT_EQ(pass.notes[0], "128 models handed to the pass, which draws the first 127");
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(D3D11ModelDrawPictureTest, HotJetsBendThePictureAndLitAfterburnersAddTheirFlames)
{
    // A jet at full afterburner and a cold idle one, two units ahead.
    ExhaustPlacement placement;
    placement.exit = {0, 0, 2};
    placement.axis = {0, 0, 1};
    placement.u = {1, 0, 0};
    placement.v = {0, 1, 0};
    const ExhaustNozzleState burning = qv::test::burningNozzle();
    ExhaustNozzleState idle = burning;
    idle.afterburner = 0.0f;
    idle.throttle = 0.0f;
    std::vector<ModelExhaustBlock> blocks(2);
    placement.makeBlock(burning, 1.0f, blocks[0]);
    placement.makeBlock(idle, 1.0f, blocks[1]);
    frame.exhausts = blocks;
    frame.exhaustsAsked = true;
    frame.exhaustHazeAsked = true;
    frame.depthShaderView = depthShaderView.get();
    frame.floorAsked = false;

    (void)context->takeRecords();
    draw();
    EXPECT_EQ(pass.worldStatus.exhaustsDrawn, 2);
    EXPECT_TRUE(pass.screenDepthByHaze);
    EXPECT_EQ(pass.hazeField.width, kSide / 2);
    int haze = 0, apply = 0, flames = 0;
    for (const D3d11Record& record : context->takeRecords()) {
        const D3d11Shader* pixel = record.state.stage(ShaderStage::Pixel).shader.get();
        haze += pixel == pass.objects.program(ModelProgram::psExhaustHaze);
        apply += pixel == pass.objects.program(ModelProgram::psExhaustHazeApply);
        flames += pixel == pass.objects.program(ModelProgram::psExhaust);
    }
    EXPECT_EQ(haze, 1); // the hot jet only
    EXPECT_EQ(apply, 1);
    EXPECT_EQ(flames, 1); // the lit afterburner only

    // Without a picture to bend, the flames are still drawn but no haze.
    frame.picture = nullptr;
    draw();
    haze = flames = 0;
    for (const D3d11Record& record : context->takeRecords()) {
        const D3d11Shader* pixel = record.state.stage(ShaderStage::Pixel).shader.get();
        haze += pixel == pass.objects.program(ModelProgram::psExhaustHaze);
        flames += pixel == pass.objects.program(ModelProgram::psExhaust);
    }
    EXPECT_EQ(haze, 0);
    EXPECT_EQ(flames, 1);
}

bool sameStatus(const D3D11ModelPass::Status& a, const D3D11ModelPass::Status& b)
{
    return a.drawn == b.drawn && a.modelsDrawn == b.modelsDrawn && a.opaqueDraws == b.opaqueDraws &&
           a.totalDraws == b.totalDraws && a.streaksDrawn == b.streaksDrawn && a.reason == b.reason &&
           a.floor == b.floor && a.occlusion == b.occlusion;
}

TEST_F(D3D11ModelDrawPictureTest, AnInsetDrawsItsViewInItsRectangleAndLeavesTheWorldsStatus)
{
    // Before the world's run of the frame there is nothing to draw an inset over.
    pass.drawInset(device.get(), context.get(), frame);
    EXPECT_EQ(pass.insetStatus.reason, "the world's models did not draw this frame");
    EXPECT_FALSE(pass.insetStatus.drawn);

    frame.floorAsked = false;
    draw();
    const D3D11ModelPass::Status world = pass.worldStatus;
    const ModelFrame worldBlock = pass.worldFrameBlock;

    // The inset: the left half, its view shifted so the model lands a quarter across.
    ModelFrame insetBlock = block;
    insetBlock.mfProj[2] = -0.5f;
    D3D11ModelFrame inset = frame;
    inset.block = &insetBlock;
    inset.scissor = {0, 0, int32_t(kSide / 2), int32_t(kSide)};
    D3D11ModelFrame noDepth = inset;
    noDepth.depth = nullptr;
    pass.drawInset(device.get(), context.get(), noDepth);
    EXPECT_EQ(pass.insetStatus.reason, "no depth to start over");

    pass.drawInset(device.get(), context.get(), inset);
    EXPECT_TRUE(pass.insetStatus.drawn) << pass.insetStatus.reason;
    EXPECT_EQ(pass.insetStatus.modelsDrawn, 1);
    EXPECT_TRUE(sameStatus(pass.worldStatus, world));
    EXPECT_EQ(std::memcmp(&pass.worldFrameBlock, &worldBlock, sizeof worldBlock), 0);

    const std::vector<uint8_t> bytes = readBack(*picture);
    const std::array<int, 4> console = {64, 128, 191, 255};
    const std::array<int, 4> model = at(bytes, 32, 30); // the world's, outside the rectangle
    EXPECT_NE(model, console);
    EXPECT_EQ(at(bytes, 16, 30), model); // the inset's view of it
    EXPECT_EQ(at(bytes, 48, 30), console);
    EXPECT_EQ(at(bytes, 4, 30), console);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(D3D11ModelDrawPictureTest, GlassIsLaidOverTheOpaqueModelAndACutOutLaysItsDepthInASecondPass)
{
    const std::vector<uint8_t> opaque = draw();
    EXPECT_EQ(pass.worldStatus.glassDraws, 0);
    const int32_t opaqueBinds = pass.worldStatus.materialBinds;

    // The square's glass twin over it, double-sided: its back faces, then its front, which
    // alone is counted; as opaque as the square, it keeps nothing of the square under it and
    // lays the same light again; the rest stays the console's.
    D3D11ModelCopy::Primitive glass = copy.primitives[0];
    glass.transparent = true;
    copy.primitives.push_back(glass);
    const std::vector<uint8_t> glazed = draw();
    EXPECT_EQ(pass.worldStatus.glassDraws, 1);
    EXPECT_EQ(pass.worldStatus.opaqueDraws, 1);
    EXPECT_EQ(at(glazed, 32, 30), at(opaque, 32, 30));
    EXPECT_EQ(at(glazed, 8, 8), (std::array<int, 4>{64, 128, 191, 255}));
    const auto used = [this](ModelProgram program) {
        return pass.programUses.count(pass.objects.programs[size_t(program)].get()) == 1;
    };
    EXPECT_TRUE(used(ModelProgram::psModelTransparent));

    // An opaque primitive that cuts texels out lays its depth in the second pass alone, and
    // its shadow through the program that discards them; until then the shadow and the
    // floor's map took no program.
    copy.primitives = {copy.primitives[0]};
    copy.primitives[0].cutOut = true;
    EXPECT_FALSE(used(ModelProgram::psModelDepthCut));
    EXPECT_FALSE(used(ModelProgram::psModelShadow));
    const std::vector<uint8_t> cut = draw();
    EXPECT_EQ(pass.worldStatus.depthDraws, 1);
    EXPECT_TRUE(used(ModelProgram::psModelDepthCut));
    EXPECT_TRUE(used(ModelProgram::psModelShadow));
    EXPECT_EQ(at(cut, 32, 30), at(opaque, 32, 30));
    // Only a program reads the material: the depth draws of the square that cut nothing out
    // bound none, the cut one's depth, shadow and floor map each bind it.
    ASSERT_EQ(pass.worldStatus.shadowDraws, 1);
    EXPECT_EQ(pass.worldStatus.materialBinds, opaqueBinds + 3);
}

// A part whose material cuts texels out below a cut-off its base alpha is already under (the
// demo's course ground, standing in for the title's ground) shows nothing: its copy marks it,
// and no pass draws it, the picture the same as without it. A cut-out part its alpha keeps,
// and an opaque one of no alpha, are drawn.
TEST_F(D3D11ModelDrawPictureTest, APartItsMaterialCutsWhollyAwayIsDrawnByNoPass)
{
    const std::vector<uint8_t> vertices = squareVertices();
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    const ModelPrimitiveView primitives[2] = {{0, 6, 0}, {0, 6, 1}};
    const auto drawAsset = [&](const ModelMaterialView& second, size_t parts, uint64_t serial) {
        const ModelMaterialView materials[2] = {ModelMaterialView{}, second};
        ModelAssetView asset;
        asset.serial = serial;
        asset.name = "square";
        asset.vertices = vertices;
        asset.indices = indices;
        asset.primitives = std::span(primitives, parts);
        asset.materials = materials;
        models[0].copy = pass.uploadModelAsset(asset);
        EXPECT_NE(models[0].copy, nullptr);
        return draw();
    };
    ModelMaterialView none;
    const std::vector<uint8_t> alone = drawAsset(none, 1, 1);
    const D3D11ModelPass::Status single = pass.worldStatus;
    ASSERT_EQ(single.opaqueDraws, 1);
    ASSERT_EQ(single.depthDraws, 1);
    ASSERT_EQ(single.shadowDraws, 1);
    struct Case {
        bool masked;
        float alpha;
        bool cutAway;
    };
    const Case cases[] = {{true, 0.0f, true}, {true, 0.4f, true}, {true, 0.6f, false}, {false, 0.0f, false}};
    uint64_t serial = 2;
    for (const Case& c : cases) {
        ModelMaterialView second;
        second.masked = c.masked;
        second.factors = {1, 1, 1, c.alpha};
        const std::vector<uint8_t> picture = drawAsset(second, 2, serial++);
        ASSERT_EQ(models[0].copy->primitives.size(), 2u);
        EXPECT_EQ(models[0].copy->primitives[1].cutAway, c.cutAway) << c.masked << c.alpha;
        // Every part drawn lays its depth, its shadow and its colour: a part cut away none.
        const int32_t parts = c.cutAway ? 1 : 2;
        EXPECT_EQ(pass.worldStatus.opaqueDraws, single.opaqueDraws * parts) << c.masked << c.alpha;
        EXPECT_EQ(pass.worldStatus.depthDraws, single.depthDraws * parts) << c.masked << c.alpha;
        EXPECT_EQ(pass.worldStatus.shadowDraws, single.shadowDraws * parts) << c.masked << c.alpha;
        EXPECT_EQ(pass.survey.opaqueCalls, uint32_t(parts)) << c.masked << c.alpha;
        if (c.cutAway)
            EXPECT_EQ(picture, alone) << c.alpha;
    }
}

} // namespace
} // namespace qv

#include "render/d3d11/model/world_read_back.h"

namespace qv {
namespace {

TEST_F(D3D11ModelDrawPictureTest, GlassAddsItsLightToWhatItKeepsOfThePictureBehind)
{
    // The square drawn opaque gives its light; as glass alone over the console's picture it
    // adds that light by its coverage to the picture kept by the rest, tinted by its colour
    // where it transmits.
    const std::array<int, 4> light = at(draw(), 32, 30);
    copy.primitives[0].transparent = true;
    const double console[3] = {64, 128, 191};
    const double base[3] = {0.8, 0.2, 0.2};
    struct Case {
        float coverage;
        float transmits;
    };
    for (const Case c : {Case{1, 0}, Case{0.5f, 0}, Case{0.5f, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "coverage " << c.coverage << ", transmits " << c.transmits);
        material[0][3] = c.coverage;
        material[4][0] = c.transmits;
        const std::vector<uint8_t> glazed = draw();
        EXPECT_EQ(pass.worldStatus.glassDraws, 1);
        for (int i = 0; i < 3; ++i) {
            const double kept = (1 - c.coverage) + c.coverage * c.transmits * base[i];
            EXPECT_NEAR(at(glazed, 32, 30)[size_t(i)], c.coverage * light[size_t(i)] + kept * console[i], 1) << i;
        }
        EXPECT_EQ(at(glazed, 8, 8), (std::array<int, 4>{64, 128, 191, 255}));
    }
}

TEST_F(D3D11ModelDrawPictureTest, TheFloorMapHoldsTheFirstModelsFootprintSeenFromBelow)
{
    // A flat square, x and z within half a unit of (0, 3), half a unit above the floor (world
    // y points down, the floor one unit below the camera).
    std::vector<uint8_t> flat = squareVertices();
    const float corners[4][3] = {{-0.5f, 0.5f, 2.5f}, {0.5f, 0.5f, 2.5f}, {-0.5f, 0.5f, 3.5f}, {0.5f, 0.5f, 3.5f}};
    for (size_t v = 0; v < 4; ++v)
        std::memcpy(&flat[v * 48], corners[v], 12);
    copy.vertices = buffer(uint32_t(flat.size()), kBindVertexBuffer, flat.data(), D3d11Usage::Immutable);
    models[0].hasBounds = true;
    models[0].centre = {0, 0.5, 3};
    models[0].radius = std::sqrt(0.5);
    block.mfTexel = {0, 0, 0, 1};
    draw();
    ASSERT_TRUE(pass.floorMapMade);
    EXPECT_EQ(pass.worldStatus.floor, "at 0.000000 (world y), its map from below 512 square");
    // The map's rows take the sphere's extent, 1.05 of its radius, to -1..1.
    const float g = float(1.05 * std::sqrt(0.5));
    EXPECT_FLOAT_EQ(pass.floorMapRows[0][0], 1.0f / g);
    EXPECT_FLOAT_EQ(pass.floorMapRows[1][2], 1.0f / g);
    EXPECT_FLOAT_EQ(pass.floorMapRows[1][3], -3.0f / g);

    // The square covers the map's middle at its height over the floor; the corners stay far.
    const std::vector<uint8_t> map = qv::test::readBackLevel0(*device, *context, *pass.floorMap.texture, 4);
    const auto depthAt = [&map](uint32_t x, uint32_t y) {
        float d = 0.0f;
        std::memcpy(&d, &map[(size_t(y) * 512 + x) * 4], 4);
        return d;
    };
    EXPECT_NEAR(depthAt(256, 256), 0.5 / (2 * g), 1e-3);
    EXPECT_FLOAT_EQ(depthAt(4, 4), 1.0f);
    EXPECT_FLOAT_EQ(depthAt(507, 507), 1.0f);

    // Without the floor no map is drawn.
    frame.floorAsked = false;
    draw();
    EXPECT_FALSE(pass.floorMapMade);
    EXPECT_EQ(pass.worldStatus.floor, "off");
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(D3D11ModelDrawPictureTest, TheEdgesAndTheLensBlurAreDrawnOverThePictureFromTheScreensDepth)
{
    const std::vector<uint8_t> plain = draw();
    EXPECT_EQ(pass.worldStatus.depthOfField, "off");
    const auto used = [this](ModelProgram program) {
        return pass.programUses.count(pass.objects.programs[size_t(program)].get()) == 1;
    };
    EXPECT_FALSE(used(ModelProgram::psEdges));

    frame.edgesAsked = true;
    frame.lensAsked = true;
    frame.fNumber = 2.8f;
    frame.metresPerUnit = 2.0;
    block.mfLens = {0.01f, 2.5f, 8.0f, 1.0f};
    const std::vector<uint8_t> over = draw();
    EXPECT_TRUE(used(ModelProgram::psEdges));
    EXPECT_TRUE(used(ModelProgram::psDof));
    EXPECT_TRUE(pass.screenDepthReady);
    EXPECT_EQ(pass.worldStatus.depthOfField, "f/2.8 focused at 5.00 m, circles to 8 pixels");
    // Sharp where everything is in focus, and no edge drawn where the depth is smooth.
    for (const auto& [x, y] : {std::pair{8u, 8u}, {32u, 30u}, {8u, 52u}})
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(at(over, x, y)[c], at(plain, x, y)[c], 1) << x << "," << y;

    // Without a depth view nothing is drawn over, though the lens's text is still given.
    frame.depth = nullptr;
    draw();
    EXPECT_EQ(pass.worldStatus.depthOfField, "f/2.8 focused at 5.00 m, circles to 8 pixels");
}

} // namespace
} // namespace qv

#include "render/present/gpu_timing.h"
#include "render/present/stamping_gpu_clock.h"

namespace qv {
namespace {

TEST_F(D3D11ModelDrawPictureTest, EachClosedScopeStampsATimingProbeOfItsName)
{
    qv::test::StampingClock clock;
    GpuTiming timing;
    timing.setClock(&clock);
    timing.setProbes(true);
    timing.beginFrame();
    frame.timing = &timing;
    frame.floorAsked = false;
    draw();
    const GpuTiming::Slot& slot = timing.slot(timing.currentSlot());
    const std::vector<std::string> names(slot.probeLabels.begin(), slot.probeLabels.begin() + slot.probeCount);
    const std::vector<std::string> expected = {
        "models start",    "models environment", "models shadows",       "models floor map",       "models reflection",
        "models backdrop", "models depth",       "models depth resolve", "models opaque barriers", "models opaque",
        "models glass",    "models exhausts",    "models over"};
    EXPECT_EQ(names, expected);
    ASSERT_EQ(clock.points.size(), expected.size());
    for (size_t i = 0; i < clock.points.size(); ++i)
        EXPECT_EQ(clock.points[i], GpuTiming::kFirstProbePoint + i);
}

} // namespace
} // namespace qv
