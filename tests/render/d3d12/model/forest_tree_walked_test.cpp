// The forest by ray's trees met by rays walked in software: the arena's trees read back made
// into the forest's rows on their own thread, instances of the tree models' meshes; the model
// programs' sun rays and occlusion rays stopped by a tree where it stands, and by nothing
// without it; and a ray through a leaf's cut-out passing where one through its opaque part
// stops, in a tree as it is turned and scaled.
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/d3d12_soft_forest.h"
#include "render/d3d12/rays/forest_models_fixture.h"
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

// The leaves read as an anisotropic sampler of 8 reads them, as the ground's does.
constexpr float kLeafAnisotropy = 8.0f;

// The box trees' models, their leaves opaque throughout or cut out over the left half.
std::shared_ptr<const SoftTreeModels> boxModels(bool cutLeft = false)
{
    return std::make_shared<const SoftTreeModels>(softTreeModels(test::boxTreeAssets(cutLeft)));
}

// A standing beech on flat ground at 0 by (96, 96): its crown 5 units about its axis, 20 tall.
ForestTreeRecord beech(float species = 0.0f, float x = 96, float angle = 0)
{
    ForestTreeRecord t{};
    t[0] = x;
    t[2] = 96;
    t[3] = 5;
    t[4] = 20;
    t[6] = species + 0.98f;
    t[10] = std::cos(angle);
    t[11] = std::sin(angle);
    return t;
}

// The forest's tree made from the trees as the frame steps make it: started, then taken
// once its thread is done.
void makeForest(D3D12SoftForest& forest, D3D12Gpu& gpu, const std::vector<ForestTreeRecord>& trees,
                bool cutLeft = false)
{
    const std::shared_ptr<const SoftTreeModels> models = boxModels(cutLeft);
    forest.step(gpu, trees, 1, models, kLeafAnisotropy);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (forest.building() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        forest.step(gpu, trees, 1, models, kLeafAnisotropy);
    }
    ASSERT_FALSE(forest.building());
}

// Whether a point of the ground lies in the tree's shadow for a sun 45 degrees up toward +z
// (1), clear of it (0), or within half a unit of its edge (-1): its ray rises through the
// crown's box (5 about the axis, 6 to 20 up) or the trunk's (half a unit about it, to 8 up).
int inTreeShadow(float x, float z)
{
    const auto inside = [](float v, float low, float high) {
        return v > low + 0.5f ? (v < high - 0.5f ? 1 : v < high + 0.5f ? -1 : 0) : v > low - 0.5f ? -1 : 0;
    };
    const int crown = std::min(inside(x, 91, 101), inside(z, 91 - 20, 101 - 6));
    const int trunk = std::min(inside(x, 95.5f, 96.5f), inside(z, 95.5f - 8, 96.5f));
    return crown == 1 || trunk == 1 ? 1 : crown == -1 || trunk == -1 ? -1 : 0;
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
    EXPECT_EQ(forest.triangles(), kTreeModels * 24u) << "the nine models' triangles";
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
            const int shadow = inTreeShadow(x, z);
            const float light = walked[(j * 8 + i) * 4];
            if (shadow == 1) {
                EXPECT_EQ(light, 0.0f) << "in the tree's shadow: x " << x << " z " << z;
                ++shaded;
            } else if (shadow == 0) {
                EXPECT_EQ(light, 1.0f) << "clear of it: x " << x << " z " << z;
            }
        }
    EXPECT_EQ(shaded, 10u) << "the shadow falls on the points south of the tree";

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

// Rays from the eye at (90, -30, 40) by the walk's own trace, forest only: lane i's start and
// way in mfLight[2i] and [2i + 1]; out: whether it met a tree, how far, and the normal.
constexpr const char* kForestRays = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(8, 1, 1)] void csForestRays(uint3 id : SV_DispatchThreadID)
{
    float3 o = mfLight[id.x * 2u].xyz - mfRt4.xyz;
    float3 d = mfLight[id.x * 2u + 1u].xyz;
    RtHit h = rtTraceWith(o, d, 1000.0, false, false, true, false);
    uAsked[id.x * 2u] = float4(h.hit ? 1.0 : 0.0, h.distance, 0.0, 1.0);
    uAsked[id.x * 2u + 1u] = float4(h.normal, 0.0);
}
)";

TEST(ForestTreeWalkedTest, ARayThroughALeafsCutOutPassesAndOneThroughItsOpaquePartStops)
{
    PathLightingRig rig;
    ASSERT_TRUE(rig.opened) << rig.failure;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope = rig.scope();
    // A tree straight at (96, 96), and one at (196, 96) turned a quarter, so that its model's
    // x runs along the world's z: the cards' clear left half is where z < 196's axis, 96.
    D3D12SoftForest forest;
    makeForest(forest, rig.rig.gpu, {beech(0, 96), beech(0, 196, 1.5707963f)}, true);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_NE(forest.tree(), nullptr) << forest.reason();
    EXPECT_EQ(forest.trees(), 2u);
    const D3D12Program* probe = modelProgram(rig, "csForestRays", kForestRays);
    ASSERT_NE(probe, nullptr) << rig.failure;

    struct Case {
        const char* name;
        std::array<float, 3> origin, way;
        bool hit;
        float distance;
        std::array<float, 3> normal;
    };
    // The crown's cards stand 5 about the axes, 6 to 20 up (y -6 to -20).
    const Case cases[] = {
        {"from the south through the cut-out half of both cards", {93.5f, -15, 80}, {0, 0, 1}, false, 0, {}},
        {"from the south onto the opaque half", {98.5f, -15, 80}, {0, 0, 1}, true, 11, {0, 0, -1}},
        {"down onto the top's opaque half", {98.5f, -40, 96}, {0, 1, 0}, true, 20, {0, -1, 0}},
        {"down through the top's cut-out half onto the trunk", {95.8f, -40, 96}, {0, 1, 0}, true, 32, {0, -1, 0}},
        {"the trunk from the west, below the crown", {80, -4, 96}, {1, 0, 0}, true, 15.5f, {-1, 0, 0}},
        {"the turned tree from the east through its cut-out half", {220, -15, 93.5f}, {-1, 0, 0}, false, 0, {}},
        {"the turned tree from the east onto its opaque half", {220, -15, 98.5f}, {-1, 0, 0}, true, 19, {1, 0, 0}},
        {"beside the turned tree", {190, -15, 80}, {0, 0, 1}, false, 0, {}},
    };
    constexpr uint32_t lanes = 8;
    static_assert(std::size(cases) == lanes);
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    frame.eye = {90, -30, 40};
    WorldRayHandOver world;
    world.forestTree = forest.tree();
    world.forestTrees = forest.trees();
    RtSwitches rt;
    rt.topLevelReady = true;
    handOverSwitches(world, rt);
    ModelFrame block = test::lookingDown();
    writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
    for (uint32_t i = 0; i < lanes; ++i) {
        block.mfLight[i * 2] = {cases[i].origin[0], cases[i].origin[1], cases[i].origin[2], 0};
        block.mfLight[i * 2 + 1] = {cases[i].way[0], cases[i].way[1], cases[i].way[2], 0};
    }
    const std::vector<float> out = test::walkedProbe(rig, probe, block, 77, forest.tree(), lanes * 2);
    ASSERT_EQ(out.size(), lanes * 8);
    for (uint32_t i = 0; i < lanes; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(out[i * 8] == 1.0f, c.hit) << c.name;
        if (!c.hit || out[i * 8] != 1.0f)
            continue;
        EXPECT_NEAR(out[i * 8 + 1], c.distance, 1e-3f) << c.name;
        for (size_t a = 0; a < 3; ++a)
            EXPECT_NEAR(out[i * 8 + 4 + a], c.normal[a], 1e-4f) << c.name << ", the normal's axis " << a;
    }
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
    forest.step(rig.rig.gpu, {beech()}, 1, boxModels(), kLeafAnisotropy);
    EXPECT_FALSE(forest.building()) << "the same trees read back are not built again";
    forest.shutdown();
}

} // namespace
} // namespace qv
