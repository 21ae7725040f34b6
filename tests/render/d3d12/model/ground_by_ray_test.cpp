#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_prepare.h"
#include "render/d3d12/model/d3d12_world_ray_handover.h"
#include "render/d3d12/rays/path_lighting_rig.h"
#include "render/d3d12/rays/soft_ray_tree.h"

#include <gtest/gtest.h>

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
// the eye but for a ridge 3 units high along x = 4 (node 12); a grey colour map of four
// texels a cell. A height code's step is a thousandth of a unit.
constexpr uint32_t kNodes = 16;
constexpr float kCell = 4;
constexpr float kFlat = -10;
constexpr uint16_t kRidgeCode = 3000;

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

// The frame's ray words as the model pass writes them for a device without inline ray
// queries: occlusion by ray of 32 rays, the ground handed over by the world when traced.
ModelFrame occlusionFrame(bool groundTraced)
{
    D3D12ModelFrame frame;
    frame.softwareRays = true;
    frame.rays.occlusion = true;
    frame.rays.occlusionRays = 32;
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
    rt.groundInRays = groundTraced;
    handOverSwitches(world, rt);
    ModelFrame block = lookingDown();
    writeRtConstants(frame, ModelLightingWords{}, {}, rt, block);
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

    // The occlusion at the three points of the table over the ground's maps and a box whose
    // underside stands 0.4 units above the flat ground.
    std::vector<float> occlusion(bool groundTraced)
    {
        const D3D12Program* probe = modelProgram(rig, "csAoAt", kAoAt);
        EXPECT_NE(probe, nullptr) << rig.failure;
        if (!probe)
            return {};
        SoftRayTree tree;
        addBox(tree, {-4, 8, -1}, {-2, 9.6f, 1}, 2, kGrey);
        EXPECT_TRUE(rig.input(127, tree.pack())) << rig.failure;
        std::vector<uint16_t> heights(kNodes * kNodes, 0);
        for (uint32_t z = 0; z < kNodes; ++z)
            heights[z * kNodes + 12] = kRidgeCode;
        const std::vector<uint32_t> colours(kNodes * kNodes, kGrey);
        D3D12Texture height, colour;
        const auto map = [&](DXGI_FORMAT format, D3D12Texture& out) {
            D3D12TextureDesc desc;
            desc.width = kNodes;
            desc.height = kNodes;
            desc.format = format;
            desc.shaderView = true;
            return rig.rig.gpu.createCommittedTexture(desc, out, &rig.failure);
        };
        EXPECT_TRUE(map(DXGI_FORMAT_R16_UNORM, height) && map(DXGI_FORMAT_R8G8B8A8_UNORM, colour)) << rig.failure;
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
        rig.rig.gpu.openCommandList();
        EXPECT_TRUE(rig.rig.gpu.uploadTexels(height, heights.data(), kNodes * 2, 0, 0, kNodes, kNodes, 2, 0) &&
                    rig.rig.gpu.uploadTexels(colour, colours.data(), kNodes * 4, 0, 0, kNodes, kNodes, 4, 0));
        rig.rig.gpu.transition(height, d3d12_state::shaderRead);
        rig.rig.gpu.transition(colour, d3d12_state::shaderRead);
        rig.state.textures[84] = &height;
        rig.state.textures[85] = &colour;
        EXPECT_TRUE(rig.state.dispatchCompute(probe, 1, 1, 1)) << rig.failure;
        const std::vector<float> out = rig.readFloats(2);
        EXPECT_EQ(rig.executor->skipped(), 0u);
        rig.state.textures[84] = rig.state.textures[85] = nullptr;
        return out;
    }

    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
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

} // namespace
} // namespace qv
