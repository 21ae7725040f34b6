#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/path_lighting_rig.h"
#include "render/d3d12/rays/soft_ray_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

using test::addBox;
using test::kGrey;
using test::lookingDown;
using test::modelProgram;
using test::PathLightingRig;

// The ground of the rays walked in software: a height map of 16 × 16 nodes, one unit
// apart (four a cell of four units) from the grid's corner at (-8, -8), flat 10 units under
// the eye but where a ridge rises 3 units; a grey colour map of four texels a cell. A
// height code's step is a thousandth of a unit.
constexpr uint32_t kNodes = 16;
constexpr float kCell = 4;
constexpr float kFlat = -10;
constexpr uint16_t kRidgeCode = 3000;

// The height codes with the ridge over the nodes `from` to `to` along x.
std::vector<uint16_t> ridgeOver(uint32_t from, uint32_t to)
{
    std::vector<uint16_t> heights(kNodes * kNodes, 0);
    for (uint32_t z = 0; z < kNodes; ++z)
        for (uint32_t x = from; x <= to; ++x)
            heights[z * kNodes + x] = kRidgeCode;
    return heights;
}

// Occlusion by ray at points of the view-relative world (mfLight rows 2i) of normals there
// (rows 2i + 1), both turned into view space as the pixel program finds them.
constexpr const char* kAoAt = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(4, 1, 1)] void csAoAt(uint3 id : SV_DispatchThreadID)
{
    float3 q = mfLight[id.x * 2u].xyz;
    float3 m = mfLight[id.x * 2u + 1u].xyz;
    float3 p = float3(dot(q, mfR0.xyz), dot(q, mfR1.xyz), dot(q, mfR2.xyz));
    float3 n = float3(dot(m, mfR0.xyz), dot(m, mfR1.xyz), dot(m, mfR2.xyz));
    uAsked[id.x] = float4(aoTraced(p, n, 0.3, 0.7), 0.0, 0.0, 1.0);
}
)";

constexpr uint32_t kGiRows = 74; // a probe slice's rows

// The frame's ray words as the model pass writes them for a device without inline ray
// queries, for the frame's asks; the ground handed over by the world when traced.
ModelFrame groundFrame(const ModelRayAsks& asks, bool groundTraced)
{
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    frame.rays = asks;
    WorldRayHandOver world;
    world.groundTraced = groundTraced;
    world.groundOrigin = {-8, -8};
    world.groundCell = kCell;
    world.heightNodes = kNodes / kCell;
    world.colourScale = 4;
    world.heightOffset = kFlat;
    world.heightScale = 0.001f * 65535.0f;
    world.occlusionTakesGround = true;
    RtSwitches rt;
    rt.topLevelReady = true;
    rt.occlusionProgram = true;
    rt.probeProgram = true;
    rt.groundInRays = groundTraced;
    handOverSwitches(world, rt);
    ModelFrame block = lookingDown();
    writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
    return block;
}

// Occlusion by ray of 32 rays.
ModelFrame occlusionFrame(bool groundTraced)
{
    ModelRayAsks asks;
    asks.occlusion = true;
    asks.occlusionRays = 32;
    ModelFrame block = groundFrame(asks, groundTraced);
    block.mfAo = {2, 0, 0, 1}; // a radius of 2 units, occlusion asked
    return block;
}

class GroundByRayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.opened) << rig.failure;
        scope = rig.scope();
    }

    // Makes the ground's maps of these height codes and a grey colour, and binds them where
    // the walk reads them (t84, t85); the command list is left open for the work to follow.
    void groundMaps(const std::vector<uint16_t>& heights)
    {
        const std::vector<uint32_t> colours(kNodes * kNodes, kGrey);
        const auto map = [&](DXGI_FORMAT format, D3D12Texture& out) {
            D3D12TextureDesc desc;
            desc.width = kNodes;
            desc.height = kNodes;
            desc.format = format;
            desc.shaderView = true;
            return rig.rig.gpu.createCommittedTexture(desc, out, &rig.failure);
        };
        ASSERT_TRUE(map(DXGI_FORMAT_R16_UNORM, height) && map(DXGI_FORMAT_R8G8B8A8_UNORM, colour)) << rig.failure;
        rig.rig.gpu.openCommandList();
        ASSERT_TRUE(rig.rig.gpu.uploadTexels(height, heights.data(), kNodes * 2, 0, 0, kNodes, kNodes, 2, 0) &&
                    rig.rig.gpu.uploadTexels(colour, colours.data(), kNodes * 4, 0, 0, kNodes, kNodes, 4, 0));
        rig.rig.gpu.transition(height, d3d12_state::shaderRead);
        rig.rig.gpu.transition(colour, d3d12_state::shaderRead);
        rig.state.textures[84] = &height;
        rig.state.textures[85] = &colour;
    }

    // Runs one dispatch over the maps and reads the u-slot's floats back.
    std::vector<float> run(const D3D12Program* program, uint32_t groups, uint32_t slot)
    {
        EXPECT_TRUE(rig.state.dispatchCompute(program, groups, 1, 1)) << rig.failure;
        std::vector<float> out = rig.readFloats(slot);
        EXPECT_EQ(rig.executor->skipped(), 0u);
        rig.state.textures[84] = rig.state.textures[85] = nullptr;
        return out;
    }

    // The occlusion at the three points of the table over a ridge one node wide along x = 4
    // (node 12) and a box whose underside stands 0.4 units above the flat ground.
    std::vector<float> occlusion(bool groundTraced)
    {
        const D3D12Program* probe = modelProgram(rig, "csAoAt", kAoAt);
        EXPECT_NE(probe, nullptr) << rig.failure;
        if (!probe)
            return {};
        SoftRayTree tree;
        addBox(tree, {-4, 8, -1}, {-2, 9.6f, 1}, 2, kGrey);
        EXPECT_TRUE(rig.input(127, tree.pack())) << rig.failure;
        ModelFrame block = occlusionFrame(groundTraced);
        // Down is +y: the foot of the box's side the eye sees, the open ground facing up, the
        // foot of the ridge's slope facing up.
        const std::array<std::array<float, 4>, 6> points = {{
            {-2, 9.5f, 0, 0},
            {1, 0, 0, 0},
            {-5, 10, -5, 0},
            {0, -1, 0, 0},
            {3, 10, -5, 0},
            {0, -1, 0, 0},
        }};
        for (size_t i = 0; i < points.size(); ++i)
            block.mfLight[i] = points[i];
        EXPECT_TRUE(rig.constants(4, &block, sizeof block) && rig.output(2, 4 * 4)) << rig.failure;
        groundMaps(ridgeOver(12, 12));
        if (testing::Test::HasFatalFailure())
            return {};
        return run(probe, 1, 2);
    }

    // The probes of two boxes over a plateau 3 units high from x = 2 (node 10) on, lit by a
    // high sun under a black sky, traced by the probe program into their slices: both boxes
    // span x from -4 (over the flat ground) to 5 (over the plateau) and z from -2 to 2; the
    // first's lower corners lie 2 units above the flat ground and 1 inside the plateau, the
    // second's half a unit above the plateau. With `lift`, the probes are kept above the
    // ground as the frame's words ask.
    std::vector<float> probes(bool lift)
    {
        const D3D12Program* program = modelProgram(rig, "csGiProbes");
        EXPECT_NE(program, nullptr) << rig.failure;
        if (!program)
            return {};
        EXPECT_TRUE(rig.input(127, SoftRayTree().pack())) << rig.failure;
        const test::Rows boxes = {{-4, 4, -2, 1}, {5, 8, 2, 0}, {-4, 4, -2, 1}, {5, 6.5f, 2, 0}};
        EXPECT_TRUE(rig.input(125, boxes)) << rig.failure;
        ModelRayAsks asks;
        asks.gi = true;
        asks.giRays = 256;
        ModelFrame block = groundFrame(asks, true);
        if (!lift)
            block.mfRt10[2] = 0;
        const std::array<float, 3> sun = test::unit(-0.3f, -1, 0.1f);
        block.mfSun = {sun[0], sun[1], sun[2], 0};
        block.mfSunE = {10, 10, 10, 1};
        EXPECT_TRUE(rig.constants(4, &block, sizeof block) && rig.output(0, 2 * kGiRows * 4)) << rig.failure;
        groundMaps(ridgeOver(10, kNodes - 1));
        if (testing::Test::HasFatalFailure())
            return {};
        return run(program, 2 * 8, 0);
    }

    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
    D3D12Texture height, colour;
};

// The ground traced by its maps darkens the foot of a model standing over it and the foot
// of its own slope, and leaves the open ground it starts from unoccluded; untraced,
// every ray there runs free.
TEST_F(GroundByRayTest, TheGroundsMapsStopTheOcclusionRaysWhereItRises)
{
    const std::vector<float> traced = occlusion(true);
    const std::vector<float> untraced = occlusion(false);
    ASSERT_EQ(traced.size(), 16u);
    ASSERT_EQ(untraced.size(), 16u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(untraced[i * 4], 1.0f) << "nothing but the ground could stop these rays";
    }
    EXPECT_LT(traced[0], 0.85f) << "the foot of the box's side, half a unit over the ground";
    EXPECT_FLOAT_EQ(traced[4], 1.0f) << "the open flat ground does not occlude itself";
    EXPECT_LT(traced[8], 0.95f) << "the foot of the ridge";
}

// The frame keeps its probes above the ground traced by its maps: those a model's box puts
// inside the plateau are lifted half a metre over it, where they see the sunlit ground
// below them as the probes set there see it; kept where the box puts them, their rays start
// inside the ground and meet nothing. Probes already clear of the ground stay where they are.
TEST_F(GroundByRayTest, TheProbesAreKeptAboveTheGround)
{
    const std::vector<float> lifted = probes(true);
    const std::vector<float> kept = probes(false);
    ASSERT_EQ(lifted.size(), size_t(2) * kGiRows * 4);
    ASSERT_EQ(kept.size(), lifted.size());
    EXPECT_EQ(lifted[72 * 4 + 3], 1.0f) << "the first box's probes are valid";
    EXPECT_EQ(lifted[72 * 4 + 1], 4.0f) << "the slice keeps the model's own box";
    EXPECT_EQ(lifted[73 * 4 + 1], 8.0f);

    // The ground's light from below: 0.8 of the sun's 10 at the cosine of its height.
    const float below = 0.8f * 10 / std::sqrt(1.1f);
    const std::array<float, 3> down{0, 1, 0};
    for (const int probe : {3, 7}) { // the lower corners over the plateau
        SCOPED_TRACE(probe);
        const float fromLifted = test::probeIrradiance(lifted, 0, probe, down);
        EXPECT_GT(fromLifted, 0.7f * below) << "lifted, the probe sees the lit ground below it";
        EXPECT_LT(fromLifted, 1.3f * below);
        EXPECT_NEAR(fromLifted, test::probeIrradiance(lifted, 1, probe, down), 0.01f * below)
            << "lifted to half a metre over the plateau, where the second box's probe is";
        EXPECT_LT(test::probeIrradiance(kept, 0, probe, down), 0.1f * below) << "inside the plateau";
    }
    for (const int probe : {0, 1, 2, 4, 5, 6}) { // clear of the ground
        SCOPED_TRACE(probe);
        for (size_t k = 0; k < 9 * 4; ++k)
            ASSERT_EQ(lifted[size_t(probe) * 9 * 4 + k], kept[size_t(probe) * 9 * 4 + k]);
    }
    EXPECT_GT(test::probeIrradiance(kept, 0, 2, down), 0.7f * below) << "over the flat ground";
}

} // namespace
} // namespace qv
