// The forest by ray's trees met by rays walked in software: the arena's trees read back made
// into the forest's tree on its own thread, and the model programs' sun rays and occlusion
// rays stopped by a tree's stand-in where the tree stands, and by nothing without it.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/d3d12_soft_forest.h"
#include "render/d3d12/rays/path_lighting_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace qv {
namespace {

using test::modelProgram;
using test::PathLightingRig;

// Every model alike: a trunk a fifth of the crown's radius thick up to 0.4 of the height,
// and leaves over the radius from 0.3 of the height to the top.
std::array<TreeProxy, kTreeModels> walkedTreeProxies()
{
    std::array<TreeProxy, kTreeModels> proxies{};
    for (TreeProxy& p : proxies)
        p = {{-0.1f, 0.0f, -0.1f}, {0.1f, 0.4f, 0.1f}, {-1.0f, 0.3f, -1.0f}, {1.0f, 1.0f, 1.0f}};
    return proxies;
}

// A beech on flat ground at 0 by (96, 96): its crown 5 units about its axis, 20 tall.
ForestTreeRecord beech(float species = 0.0f)
{
    ForestTreeRecord t{};
    t[0] = 96;
    t[2] = 96;
    t[3] = 5;
    t[4] = 20;
    t[6] = species;
    t[10] = 1;
    return t;
}

// The forest's tree made from the trees as the frame steps make it: started, then taken
// once its thread is done.
void makeForest(D3D12SoftForest& forest, D3D12Gpu& gpu, const std::vector<ForestTreeRecord>& trees)
{
    forest.step(gpu, trees, 1, walkedTreeProxies());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (forest.building() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        forest.step(gpu, trees, 1, walkedTreeProxies());
    }
    ASSERT_FALSE(forest.building());
}

// How deep a point of the ground lies in the crown's shadow for a sun 45 degrees up toward
// +z: below 1 its ray passes inside the crown's eight faces (|dx| / 5 + |dz| / 5 + |dy| / 7
// about the crown's middle, 13 up), above 1 outside them.
float crownShadowDepth(float x, float z)
{
    float best = 1e9f;
    for (float h = 0; h < 40; h += 0.01f)
        best = std::min(best, std::abs(x - 96) / 5 + std::abs(z + h - 96) / 5 + std::abs(h - 13) / 7);
    return best;
}

// The sun's light by the model programs' own sun rays at each of 8 × 8 points of the ground,
// x = 86 + 4i, z = 62 + 4j, a twentieth of a unit above it, from the eye.
constexpr const char* kSunAtTheTree = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(64, 1, 1)] void csSunAt(uint3 id : SV_DispatchThreadID)
{
    float3 world = float3(86.0 + 4.0 * float(id.x % 8u), -0.05, 62.0 + 4.0 * float(id.x / 8u));
    uAsked[id.x] = float4(rtSunOpen(world - mfRt4.xyz, mfSun.xyz, 0.0, int(mfRt.y)), 0.0, 0.0, 1.0);
}
)";

TEST(ForestTreeWalkedTest, TheSunsRaysAreStoppedByTheTreeWhereItStands)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope = rig.scope();
    D3D12SoftForest forest;
    makeForest(forest, rig.rig.gpu, {beech()});
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_NE(forest.tree(), nullptr) << forest.reason();
    EXPECT_EQ(forest.trees(), 1u);
    EXPECT_EQ(forest.triangles(), 20u);
    const D3D12Program* probe = modelProgram(rig, "csSunAt", kSunAtTheTree);
    ASSERT_NE(probe, nullptr) << rig.failure;

    // The frame's words as the model pass writes them from the world's hand-over.
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    frame.eye = {90, -30, 40};
    frame.rays.shadows = true;
    frame.rays.shadowRays = 1;
    WorldRayHandOver world;
    world.forestTree = forest.tree();
    world.forestTrees = forest.trees();
    RtSwitches rt;
    rt.topLevelReady = true;
    handOverSwitches(world, rt);
    EXPECT_TRUE(rt.forestTreeInRays);
    ModelFrame block = test::lookingDown();
    writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
    EXPECT_EQ(block.mfRt4, (Float4{90, -30, 40, 0})) << "the eye takes the rays to the forest's space";
    const float s = std::sqrt(0.5f);
    block.mfSun = {0, -s, s, 0};

    const auto picture = [&](D3D12Texture* forestTree) {
        return test::walkedProbe(rig, probe, block, 77, forestTree, 64);
    };
    const std::vector<float> walked = picture(forest.tree());
    ASSERT_EQ(walked.size(), 256u);
    uint32_t shaded = 0;
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t i = 0; i < 8; ++i) {
            const float x = 86.0f + 4.0f * float(i), z = 62.0f + 4.0f * float(j);
            const float depth = crownShadowDepth(x, z);
            const float light = walked[(j * 8 + i) * 4];
            if (depth < 0.85f) {
                EXPECT_EQ(light, 0.0f) << "in the crown's shadow: x " << x << " z " << z;
                ++shaded;
            } else if (depth > 1.15f) {
                EXPECT_EQ(light, 1.0f) << "clear of it: x " << x << " z " << z;
            }
        }
    EXPECT_GE(shaded, 4u) << "the shadow falls on the points north of the tree";

    const std::vector<float> unbound = picture(nullptr);
    ASSERT_EQ(unbound.size(), 256u);
    for (uint32_t p = 0; p < 64; ++p)
        EXPECT_EQ(unbound[p * 4], 1.0f) << "without the forest's tree nothing stops the sun, point " << p;
    forest.shutdown();
}

TEST(ForestTreeWalkedTest, TheOcclusionsRaysMeetTheCrownWhereTheWorldLetsThemTakeTheForest)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope = rig.scope();
    D3D12SoftForest forest;
    makeForest(forest, rig.rig.gpu, {beech()});
    if (testing::Test::HasFatalFailure())
        return;
    const D3D12Program* probe = modelProgram(rig, "csAoAt", test::kOcclusionAtPoints);
    ASSERT_NE(probe, nullptr) << rig.failure;

    const auto occlusion = [&](bool takesForest) {
        D3D12ModelFrame frame;
        frame.softwareRays = true;
        frame.eye = {90, -30, 40};
        frame.rays.occlusion = true;
        frame.rays.occlusionRays = 32;
        WorldRayHandOver world;
        world.forestTree = forest.tree();
        world.occlusionTakesForest = takesForest;
        RtSwitches rt;
        rt.topLevelReady = true;
        rt.occlusionProgram = true;
        handOverSwitches(world, rt);
        ModelFrame block = test::lookingDown();
        writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
        block.mfAo = {16, 0, 0, 1}; // a radius of 16 units, occlusion asked
        // On the ground under the crown, beside the trunk, facing up; and in the open.
        block.mfLight[0] = {97.5f, -0.05f, 96, 0};
        block.mfLight[1] = {0, -1, 0, 0};
        block.mfLight[2] = {40, -0.05f, 20, 0};
        block.mfLight[3] = {0, -1, 0, 0};
        return test::walkedProbe(rig, probe, block, 77, forest.tree(), 2);
    };
    const std::vector<float> taken = occlusion(true);
    ASSERT_EQ(taken.size(), 8u);
    EXPECT_LT(taken[0], 0.9f) << "the crown overhead stops the rays up through it";
    EXPECT_FLOAT_EQ(taken[4], 1.0f) << "in the open";
    const std::vector<float> notTaken = occlusion(false);
    ASSERT_EQ(notTaken.size(), 8u);
    EXPECT_FLOAT_EQ(notTaken[0], 1.0f) << "debug.rt_ao_forest off: the occlusion takes no tree";
    forest.shutdown();
}

TEST(ForestTreeWalkedTest, AnArenaWithoutATreeOfTheThreeSpeciesGivesNoTree)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    D3D12SoftForest forest;
    makeForest(forest, rig.rig.gpu, {beech(3.0f)});
    if (testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(forest.tree(), nullptr);
    EXPECT_EQ(forest.reason(), "no tree of the three species stands in the arena");
    EXPECT_EQ(forest.builds(), 1u);
    forest.step(rig.rig.gpu, {beech()}, 1, walkedTreeProxies());
    EXPECT_FALSE(forest.building()) << "the same trees read back are not built again";
    forest.shutdown();
}

} // namespace
} // namespace qv
