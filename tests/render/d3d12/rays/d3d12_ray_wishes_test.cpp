#include "render/d3d12/rays/d3d12_ray_wishes.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

RayWishInputs readyDevice()
{
    RayWishInputs in;
    in.deviceRays = true;
    in.tier = 11;
    in.dxil = true;
    in.groundRendererDraws = true;
    in.hasModels = true;
    return in;
}

TEST(D3D12RayWishesTest, TheWishesFollowTheFeaturesTheDeviceAndTheFrame)
{
    RayWishInputs in = readyDevice();
    in.reflections = true;
    RayWishes w = rayWishes(in);
    EXPECT_TRUE(w.seaReflections);
    EXPECT_TRUE(w.modelRays);
    EXPECT_TRUE(w.worldMeshes);
    EXPECT_TRUE(w.groundRays);
    EXPECT_TRUE(w.forestRays);
    EXPECT_FLOAT_EQ(w.nearRadius, 2000.0f) << "405.6 metres at the default 0.2028 a unit";
    EXPECT_FLOAT_EQ(w.shadowReach, 8000.0f);
    EXPECT_FLOAT_EQ(w.seaReach, 8112.0f / 0.2028f);

    // Tier 1.0: nothing that needs the device's rays; the forest's wish needs only models.
    in.tier = 10;
    w = rayWishes(in);
    EXPECT_FALSE(w.seaReflections);
    EXPECT_FALSE(w.modelRays);
    EXPECT_FALSE(w.worldMeshes);
    EXPECT_FALSE(w.groundRays);

    // No models: model rays only for the sea's reflections, no forest rays.
    in = readyDevice();
    in.hasModels = false;
    in.shadows = true;
    w = rayWishes(in);
    EXPECT_FALSE(w.modelRays);
    EXPECT_FALSE(w.forestRays);
    in.reflections = true;
    EXPECT_TRUE(rayWishes(in).modelRays);

    // renderer.ray_tracing off silences every feature.
    in = readyDevice();
    in.rayTracing = false;
    in.shadows = in.occlusion = in.reflections = in.indirect = in.pathTracing = true;
    w = rayWishes(in);
    EXPECT_FALSE(w.modelRays || w.worldMeshes || w.forestRays || w.seaReflections);

    // Occlusion's reach against the reflections' radius, at a stage's own scale.
    in = readyDevice();
    in.occlusion = true;
    in.occlusionReach = 50.0f;
    in.metresPerUnit = 1.0f;
    EXPECT_FLOAT_EQ(rayWishes(in).nearRadius, 50.0f);
    in.indirect = true;
    EXPECT_FLOAT_EQ(rayWishes(in).nearRadius, 405.6f);
}

// Walked in software no world structure is made; the ground is traced by its maps for the
// features that walk, under the same words as the world's meshes, and the sea's reflections
// are walked under the reflections' word and debug.rt_sea.
TEST(D3D12RayWishesTest, RaysWalkedInSoftwareTraceTheGroundByItsMapsAndTheWorldsBuildingsByItsTree)
{
    RayWishInputs in;
    in.softwareRays = true;
    in.groundRendererDraws = true;
    in.hasModels = true;
    struct Case {
        const char* what;
        bool reflections, occlusion, indirect, path, shadows, draws;
        const char* world;
        bool ground, buildings;
        const char* sea; // debug.rt_sea
        bool seaReflections;
    };
    const Case cases[] = {
        {"reflections", true, false, false, false, false, true, "on", true, true, "on", true},
        {"reflections, debug.rt_sea off", true, false, false, false, false, true, "on", true, true, "off", false},
        {"occlusion", false, true, false, false, false, true, "on", true, true, "on", false},
        {"indirect light", false, false, true, false, false, true, "on", true, true, "on", false},
        {"path tracer", false, false, false, true, false, true, "on", true, true, "on", false},
        {"the shadows alone take the ground's shadow maps", false, false, false, false, true, true, "on", false, true,
         "on", false},
        {"debug.rt_world off", true, true, true, true, false, true, "off", false, false, "on", true},
        {"no ground drawn", false, true, false, false, false, false, "on", false, false, "on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in.reflections = c.reflections;
        in.occlusion = c.occlusion;
        in.indirect = c.indirect;
        in.pathTracing = c.path;
        in.shadows = c.shadows;
        in.groundRendererDraws = c.draws;
        in.world = c.world;
        in.sea = c.sea;
        const RayWishes w = rayWishes(in);
        EXPECT_EQ(w.groundRays, c.ground);
        EXPECT_EQ(w.worldWalked, c.buildings);
        EXPECT_EQ(w.seaReflections, c.seaReflections) << "the sea's rays are walked as the models' are";
        EXPECT_FALSE(w.worldMeshes);
    }
    in = readyDevice();
    in.softwareRays = true; // a device of the tier has its own rays and meshes
    in.pathTracing = true;
    EXPECT_FALSE(rayWishes(in).groundRays) << "the path tracer meets the ground among the world's meshes";
    EXPECT_FALSE(rayWishes(in).worldWalked) << "its world is its structures";
}

TEST(D3D12RayWishesTest, ThePathTracersAskNeedsDxilAndTierOnePointOne)
{
    RayWishInputs in = readyDevice();
    in.pathTracing = true;
    EXPECT_TRUE(pathTracingWanted(in));
    EXPECT_TRUE(rayWishes(in).modelRays);
    EXPECT_TRUE(rayWishes(in).worldMeshes);
    struct Case {
        bool dxil;
        uint32_t tier;
    };
    for (const Case c : {Case{false, 11}, Case{true, 10}, Case{false, 0}}) {
        in.dxil = c.dxil;
        in.tier = c.tier;
        EXPECT_FALSE(pathTracingWanted(in)) << c.dxil << " " << c.tier;
        const RayWishes w = rayWishes(in);
        EXPECT_FALSE(w.modelRays) << "no top level is tried where none can be built";
        EXPECT_FALSE(w.worldMeshes);
        EXPECT_FALSE(w.forestRays);
    }
}

TEST(D3D12RayWishesTest, TheDebugWordsAndNumbers)
{
    RayWishInputs in = readyDevice();
    struct Case {
        const char* level;
        int32_t expected;
    };
    for (const Case c : {Case{"6", 6}, Case{"12", 9}, Case{"x", 0}, Case{"-3", 0}}) {
        in.micromapLevel = c.level;
        EXPECT_EQ(rayWishes(in).micromapLevel, c.expected) << c.level;
    }
    in.seaReach = "-5";
    EXPECT_EQ(rayWishes(in).seaReach, 0.0f);
    in.seaParts = "ground";
    EXPECT_EQ(rayWishes(in).seaParts, 1);
    in.seaParts = "buildings";
    EXPECT_EQ(rayWishes(in).seaParts, 2);
    in.seaParts = "all";
    EXPECT_EQ(rayWishes(in).seaParts, 0);
    in.occlusionWorld = "ground";
    RayWishes w = rayWishes(in);
    EXPECT_TRUE(w.occlusionWorld);
    EXPECT_FALSE(w.occlusionBeyondGround);
    in.occlusionWorld = "off";
    in.occlusionForest = "off";
    in.micromaps = "off";
    w = rayWishes(in);
    EXPECT_FALSE(w.occlusionWorld || w.forestOcclusion || w.micromaps);
}

} // namespace
} // namespace qv
