#include "render/d3d12/model/d3d12_model_prepare.h"

#include "render/d3d12/device/d3d12_texture.h"
#include "render/d3d12/model/d3d12_model_frame.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Every ask on, and everything that serves them ready.
D3D12ModelFrame askingEverything()
{
    D3D12ModelFrame frame;
    frame.rays = {true, true, true, true, true, 8, 6, 512, 4, 0.3f};
    frame.eye = {1, 2, 3};
    return frame;
}

RtSwitches everythingReady(bool topLevel)
{
    RtSwitches rt;
    rt.topLevelReady = topLevel;
    rt.occlusionProgram = rt.geometryTable = rt.probeProgram = rt.groundInRays = true;
    rt.worldInTopLevel = rt.forestInTopLevel = rt.forestSecondView = rt.buildingQueryArmed = true;
    rt.tableFirst = 40;
    rt.groundViews = {5, 6};
    rt.forestViews = {7, 8, 9, 10};
    rt.occlusionTakesGround = rt.occlusionTakesBuildings = rt.occlusionTakesForest = true;
    rt.reflectionVariant = true;
    rt.frameSeed = 0x12345678;
    rt.variantRoughness = 0.4f;
    rt.sunScreenRays = 2;
    rt.buildingQuery = [] { return true; };
    return rt;
}

std::array<Float4, 10> rtWords(const ModelFrame& b)
{
    return {b.mfRt, b.mfRt2, b.mfRt3, b.mfRt4, b.mfRt5, b.mfRt6, b.mfRt7, b.mfRt8, b.mfRt9, b.mfRt10};
}

TEST(ModelRtConstantsTest, WithoutATopLevelEveryRayWordIsZero)
{
    std::array<bool, 11> switches{};
    switches.fill(true);
    ModelFrame block;
    block.mfRt = {9, 9, 9, 9};
    block.mfRt10 = {9, 9, 9, 9};
    writeRtConstants(askingEverything(), ModelLightingWords{}, switches, everythingReady(false), block);
    for (const Float4& word : rtWords(block))
        EXPECT_EQ(word, (Float4{0, 0, 0, 0}));
}

TEST(ModelRtConstantsTest, WithATopLevelTheWordsCarryTheAsksAndTheirSettings)
{
    std::array<bool, 11> switches{};
    switches.fill(true);
    ModelFrame block;
    writeRtConstants(askingEverything(), ModelLightingWords{}, switches, everythingReady(true), block);
    EXPECT_EQ(block.mfRt, (Float4{1, 8, 6, 1}));
    EXPECT_EQ(block.mfRt2, (Float4{1, 0.3f, 40, 3}));
    EXPECT_EQ(block.mfRt3, (Float4{5, 6, 0, 0}));
    EXPECT_EQ(block.mfRt4, (Float4{1, 2, 3, 0}));
    EXPECT_EQ(block.mfRt6, (Float4{7, 8, 9, 0}));
    EXPECT_EQ(block.mfRt7, (Float4{0, 0, 1, 0}));
    EXPECT_EQ(block.mfRt8, (Float4{10, 1, 1, 1}));
    EXPECT_EQ(block.mfRt9, (Float4{1, float(0x345678), 0.4f, 2}));
    EXPECT_EQ(block.mfRt10, (Float4{1, 512, 1, 4}));

    // Settings past their bounds are held to them; the studio's light takes no probes.
    D3D12ModelFrame frame = askingEverything();
    frame.rays.shadowRays = 100;
    frame.rays.occlusionRays = 0;
    frame.rays.giRays = 8;
    frame.rays.giPixelRays = 40;
    writeRtConstants(frame, ModelLightingWords{}, switches, everythingReady(true), block);
    EXPECT_EQ(block.mfRt, (Float4{1, 64, 1, 1}));
    EXPECT_EQ(block.mfRt10, (Float4{1, 32, 1, 16}));
    ModelLightingWords studio;
    studio.kind = 1;
    writeRtConstants(frame, studio, switches, everythingReady(true), block);
    EXPECT_EQ(block.mfRt10, (Float4{0, 0, 0, 0}));

    // Without the geometry table the probes and the reflections are traced only in
    // software, whose tree carries the triangles' looks.
    RtSwitches noTable = everythingReady(true);
    noTable.geometryTable = false;
    frame.rays.reflectRoughness = 0.3f;
    for (const bool software : {false, true}) {
        frame.softwareRays = software;
        writeRtConstants(frame, ModelLightingWords{}, switches, noTable, block);
        EXPECT_EQ(block.mfRt10[0], software ? 1.0f : 0.0f) << software;
        EXPECT_EQ(block.mfRt10[1], software ? 32.0f : 0.0f) << software;
        EXPECT_EQ(block.mfRt2[0], software ? 1.0f : 0.0f) << software;
        EXPECT_EQ(block.mfRt2[1], software ? 0.3f : 0.0f) << software;
    }
}

TEST(ModelRtConstantsTest, TheWorldsHandOverGivesTheGroundsAndTheForestsNumbersAndTheOcclusionsFlags)
{
    std::array<bool, 11> switches{};
    switches.fill(true);
    WorldRayHandOver world;
    world.groundTraced = world.forestTraced = true;
    world.groundOrigin = {48, -32};
    world.groundCell = 16;
    world.heightNodes = 4;
    world.colourScale = 8;
    world.heightOffset = -10;
    world.heightScale = 2;
    world.forestModelVertices = 300;
    world.forestFirstVertex = 12;
    world.forestFirstIndex = 90;
    world.occlusionTakesGround = true;
    RtSwitches rt = everythingReady(true);
    rt.occlusionTakesGround = rt.occlusionTakesBuildings = rt.occlusionTakesForest = false;
    handOverSwitches(world, rt);
    ModelFrame block;
    writeRtConstants(askingEverything(), ModelLightingWords{}, switches, rt, block);
    EXPECT_EQ(block.mfRt3, (Float4{5, 6, 48, -32}));
    EXPECT_EQ(block.mfRt4, (Float4{1, 2, 3, 16}));
    EXPECT_EQ(block.mfRt5, (Float4{4, 8, -10, 2}));
    EXPECT_EQ(block.mfRt6, (Float4{7, 8, 9, 90}));
    EXPECT_EQ(block.mfRt7, (Float4{300, 12, 1, 0}));
    EXPECT_EQ(block.mfRt8, (Float4{10, 1, 0, 0})) << "the occlusion takes the ground only";

    // Nothing traced: the numbers are not taken, the flags are.
    world.groundTraced = world.forestTraced = false;
    world.occlusionTakesForest = true;
    RtSwitches plain = everythingReady(true);
    handOverSwitches(world, plain);
    writeRtConstants(askingEverything(), ModelLightingWords{}, switches, plain, block);
    EXPECT_EQ(block.mfRt5, (Float4{0, 0, 0, 0}));
    EXPECT_EQ(block.mfRt7, (Float4{0, 0, 1, 0}));
    EXPECT_EQ(block.mfRt8, (Float4{10, 1, 1, 0}));
}

// Walked in software, the world's tree takes the rays from the eye even where the ground's
// maps do not, and the occlusion takes the buildings in it as the world lets it.
TEST(ModelRtConstantsTest, TheWorldsTreeWalkedInSoftwareGivesTheEyeAndTheOcclusionsBuildings)
{
    std::array<bool, 11> switches{};
    switches.fill(true);
    D3D12Texture tree;
    D3D12ModelFrame frame = askingEverything();
    frame.softwareRays = true;
    struct Case {
        const char* what;
        bool walked, takesBuildings;
        Float4 rt4;
        float buildings;
    };
    const Case cases[] = {
        {"the tree, the buildings taken", true, true, {1, 2, 3, 0}, 1},
        {"the tree, the occlusion takes the ground alone", true, false, {1, 2, 3, 0}, 0},
        {"no tree", false, true, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldRayHandOver world;
        world.worldTree = c.walked ? &tree : nullptr;
        world.occlusionTakesBuildings = c.takesBuildings;
        RtSwitches rt = everythingReady(true);
        rt.groundInRays = false;
        rt.worldInTopLevel = false;
        handOverSwitches(world, rt);
        ModelFrame block;
        writeRtConstants(frame, ModelLightingWords{}, switches, rt, block);
        EXPECT_EQ(block.mfRt4, c.rt4) << "the eye, no ground cell";
        EXPECT_EQ(block.mfRt8[3], c.buildings);
    }
}

TEST(ModelLightingWordsTest, TheStagesSkyAndSunGiveTheFramesExposureElseTheStudioAtOne)
{
    D3D12ModelFrame frame;
    frame.exposure = 0;
    frame.skyExposure = 0.5f;
    frame.backdropKind = 0;
    EXPECT_EQ(lightingWords(frame), (ModelLightingWords{1, false, true, 0, 1.0f}));
    frame.worldFlags = {true, true};
    EXPECT_EQ(lightingWords(frame), (ModelLightingWords{0, true, false, 0, 0.5f}));
    frame.exposure = 2;
    frame.lightingSecond = true;
    EXPECT_EQ(lightingWords(frame), (ModelLightingWords{0, true, true, 0, 2.0f}));
    frame.worldFlags = {true, false};
    frame.backdropKind = 2;
    EXPECT_EQ(lightingWords(frame), (ModelLightingWords{2, false, true, 0, 1.0f}));
}

} // namespace
} // namespace qv::test
