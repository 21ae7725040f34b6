// The surfaces' motion as the path passes read it from the model history's motion list: each
// body's point taken to where its body held it the frame before.
#include "render/d3d12/model/d3d12_model_history.h"
#include "render/d3d12/rays/path_lighting_rig.h"
#include "render/model_pass/model_frame.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::lookingDown;
using test::modelProgram;
using test::PathLightingRig;
using test::Rows;

class ModelHistoryMotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.opened) << rig.failure;
        scope = rig.scope();
    }
    PathLightingRig rig;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
};

// Asks the surfaces' motion at points (xyz view-relative, w the body slot): the first as
// the surfaces pass does for its draw's body (mdLayer.z), every one by its own slot.
constexpr const char* kMotionAt = R"(
StructuredBuffer<float4> tAt : register(t0);
RWStructuredBuffer<float4> uOut : register(u0);
[numthreads(8, 1, 1)] void csMotionAt(uint3 id : SV_DispatchThreadID)
{
    float4 q = tAt[id.x];
    uOut[id.x] = id.x == 0u ? ptSurfaceMotion(q.xyz) : float4(giMotionOf(uint(q.w), q.xyz), q.w);
}
)";

// Two frames of the history with three bodies, the view moving 1 unit along x between
// them: the list it stages is what the surfaces read, a point's motion taking it to where
// its body held it the frame before, in metres, whatever the view did.
TEST_F(ModelHistoryMotionTest, TheSurfacesMotionTakesEachBodysPointToWhereItWasTheFrameBefore)
{
    ModelFrame block = lookingDown();
    block.mfDepth = {0, 0, 0.5f, 0}; // half a metre a unit
    ModelHistoryFrame frame;
    frame.block = &block;
    frame.pathTracerOn = true;
    frame.viewport = {0, 0, 8, 8};
    std::vector<ModelMotionSource> bodies(3);
    frame.motions = &bodies;
    D3D12ModelHistory history;
    history.beginFrame(&rig.rig.gpu, frame);
    history.keepHistory(false);

    frame.origin = {1, 0, 0};
    // Body 0 moved 2 units along z; body 1 stayed; body 2 turned a quarter about y in place.
    bodies[0] = {true, {{10, 0, 2}}, {{10, 0, 0}}};
    bodies[1] = {true, {{5, 0, 0}}, {{5, 0, 0}}};
    bodies[2] = {true, {{0, 0, 5}, {0, 0, -1, 0, 1, 0, 1, 0, 0}}, {{0, 0, 5}}};
    history.beginFrame(&rig.rig.gpu, frame);
    ASSERT_TRUE(history.motionsReady());
    ASSERT_EQ(block.mfPrevOn[3], 3.0f);
    rig.state.textures[64] = const_cast<D3D12Texture*>(&history.motionView());

    std::array<float, 28 * 4> draw{};
    draw[27 * 4] = 1;
    draw[27 * 4 + 2] = 0; // body 0's draw
    struct Case {
        const char* what;
        std::array<float, 4> at;
        std::array<float, 4> motion;
    };
    const std::vector<Case> cases = {
        {"body 0's point by its draw", {9, 0, 2, 0}, {0, 0, -1, 0}},
        {"body 0's point", {9, 0, 2, 0}, {0, 0, -1, 0}},
        {"the still body, the view moving", {4, 0, 0, 1}, {0, 0, 0, 1}},
        {"the turned body's point on its x axis", {-1, 0, 4, 2}, {0.5f, 0, 0.5f, 2}},
        {"a slot past the list", {3, 0, 3, 3}, {0, 0, 0, 3}},
        {"no body", {3, 0, 3, 127}, {0, 0, 0, 127}},
    };
    Rows at;
    for (const Case& c : cases)
        at.push_back(c.at);
    const D3D12Program* probe = modelProgram(rig, "csMotionAt", kMotionAt);
    ASSERT_TRUE(probe) << rig.failure;
    ASSERT_TRUE(rig.constants(4, &block, sizeof block) && rig.constants(5, draw.data(), sizeof draw) &&
                rig.input(0, at) && rig.output(0, 8 * 4) && rig.dispatch(probe, 1))
        << rig.failure;
    const std::vector<float> out = rig.readFloats(0);
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(out[i * 4 + k], cases[i].motion[k], 1e-4f) << cases[i].what << ", word " << k;
}

} // namespace
} // namespace qv
