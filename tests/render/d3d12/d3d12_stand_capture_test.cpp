// The stand capture through the executor: a capture spread over frames by cluster count,
// each kind's views resolved into the sky array with the stand background, the pack into
// the finished array of seven levels; a change of the inputs starting over while the old
// result stays in use; the array limit; and the ground's canopy reading the result.
#include "d3d12_renderer_rig.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/failure_script.h"
#include "render/d3d12/ground/d3d12_stand_capture.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_set.h"

#include <cmath>
#include <cstring>
#include <string>

namespace qv::test {
namespace {

// An unsigned small float of the packed format: five exponent bits over the mantissa.
float smallFloat(uint32_t bits, uint32_t mantissaBits)
{
    const uint32_t exponent = bits >> mantissaBits;
    const float mantissa = float(bits & ((1u << mantissaBits) - 1)) / float(1u << mantissaBits);
    return exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0f + mantissa, int(exponent) - 15);
}

class D3D12StandCaptureTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        impl->checkStageReady();
        ASSERT_TRUE(impl->worldPrograms.made);
        ASSERT_TRUE(impl->terrain.deviceObjectsMade) << impl->terrainReason;
        setSmallGround(stage);
        grid.grid_width = 4;
        grid.grid_height = 2;
        stands.count = 2;
        stands.map = {1, 1, 2, 2, 1, 0, 2, 2};
        stands.trees = {{0, 40}, {40, 24}};
        frame.programs = impl->worldPrograms.canopy;
        frame.forest = frame.groundReady = frame.trees = true;
        frame.grid = &grid;
        frame.stands = &stands;
        frame.block = &stage.constants;
        frame.packBlend = &impl->fixedStates.opaqueBlend;
    }
    void step()
    {
        impl->terrain.stands.step(impl->terrain, impl->gpu, impl->drawState, impl->pipelines, impl->mipChain, frame);
    }

    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
    TerrainStage stage{TerrainStageTasks{}};
    TerrainSet grid;
    StandGround stands;
    StandCaptureFrame frame;
};

TEST_F(D3D12StandCaptureTest, TheCaptureIsSpreadByClustersAndPackedIntoSevenLevels)
{
    for (const D3D12Program* p : frame.programs)
        ASSERT_NE(p, nullptr) << impl->worldPrograms.canopyReason;
    StandCapture& capture = impl->terrain.stands;
    // 64 clusters make a budget of 2 a frame: the first kind alone fills the first frame.
    step();
    ASSERT_TRUE(capture.error.empty()) << capture.error;
    EXPECT_TRUE(capture.underWay());
    EXPECT_FALSE(capture.done);
    EXPECT_EQ(capture.nextKind, 1u);
    EXPECT_EQ(capture.workLayers, 8u);
    EXPECT_EQ(capture.skyArray.slices, 8u);
    EXPECT_EQ(capture.shadowMap.width, 1024u);
    EXPECT_EQ(capture.refusedDraws, 0u) << impl->drawState.failure;

    // The first kind's first view holds the stand background the tile was cleared to.
    impl->gpu.submit(false);
    impl->gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(impl->gpu.readPlaneRect(capture.skyArray, 10, 10, 1, 1, bytes, pitch));
    uint32_t texel = 0;
    std::memcpy(&texel, bytes.data(), 4);
    const std::array<float, 4>& background = capture.inputs.background;
    EXPECT_NEAR(smallFloat(texel & 0x7FF, 6), background[0], background[0] / 32 + 1e-4f);
    EXPECT_NEAR(smallFloat((texel >> 11) & 0x7FF, 6), background[1], background[1] / 32 + 1e-4f);
    EXPECT_NEAR(smallFloat(texel >> 22, 5), background[2], background[2] / 16 + 1e-4f);

    step();
    EXPECT_TRUE(capture.done);
    EXPECT_FALSE(capture.underWay()) << "the work targets go with the pack";
    EXPECT_FALSE(capture.skyArray.resource);
    EXPECT_EQ(capture.bakes, 1u);
    EXPECT_EQ(capture.frames, 2u);
    ASSERT_TRUE(capture.result.resource);
    EXPECT_EQ(capture.result.slices, 8u);
    EXPECT_EQ(capture.result.mipLevels, StandCapture::kLevels);
    EXPECT_EQ(capture.result.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(capture.identity, capture.inputs.identity);
    EXPECT_EQ(capture.refusedDraws, 0u) << impl->drawState.failure;

    step();
    EXPECT_EQ(capture.bakes, 1u) << "a current capture is not made again";
    EXPECT_FALSE(capture.underWay());

    // The ground's canopy reads the finished capture.
    GroundFrame ground;
    impl->makeGroundFrame(ground);
    EXPECT_TRUE(ground.canopyCapture);
}

TEST_F(D3D12StandCaptureTest, ChangedInputsStartOverWhileTheOldResultStaysInUse)
{
    StandCapture& capture = impl->terrain.stands;
    step();
    step();
    ASSERT_TRUE(capture.done);
    const uint64_t first = capture.identity;
    ID3D12Resource* old = capture.result.resource.Get();

    stage.constants.tSun = {0.5f, -0.8f, 0.2f, 0}; // the sun moved: new inputs
    step();
    EXPECT_NE(capture.inputs.identity, first);
    EXPECT_TRUE(capture.underWay());
    EXPECT_EQ(capture.nextKind, 1u) << "from the first kind again";
    EXPECT_EQ(capture.result.resource.Get(), old) << "the old capture stays until the new one is packed";

    stage.constants.tSun = {0.2f, -0.9f, 0.1f, 0}; // and again, mid-capture
    step();
    EXPECT_EQ(capture.nextKind, 1u) << "a change under way restarts from kind 0";
    step();
    EXPECT_EQ(capture.bakes, 2u);
    EXPECT_NE(capture.result.resource.Get(), old);
}

TEST_F(D3D12StandCaptureTest, OneKindOverTheBudgetStillTakesAFrameOfItsOwn)
{
    stands.count = 3;
    stands.trees = {{0, 1000}, {1000, 1}, {1001, 1}};
    StandCapture& capture = impl->terrain.stands;
    step();
    EXPECT_EQ(capture.nextKind, 1u);
    step();
    EXPECT_TRUE(capture.done) << "the two small kinds fit the budget of 32 together";
    EXPECT_EQ(capture.frames, 2u);
}

TEST_F(D3D12StandCaptureTest, TooManyKindsOrNoProgramsCaptureNothing)
{
    StandCapture& capture = impl->terrain.stands;
    stands.count = 513;
    step();
    EXPECT_EQ(capture.error, "stand capture exceeds texture-array limit");
    EXPECT_FALSE(capture.underWay());
    EXPECT_FALSE(capture.result.resource);

    StandCapture other;
    stands.count = 2;
    frame.asked = false;
    other.step(impl->terrain, impl->gpu, impl->drawState, impl->pipelines, impl->mipChain, frame);
    EXPECT_FALSE(other.underWay());
    EXPECT_TRUE(other.error.empty());
    frame.asked = true;
    frame.sunOn = true;
    frame.atmospherePending = true; // under the sun the capture waits for the atmosphere
    other.step(impl->terrain, impl->gpu, impl->drawState, impl->pipelines, impl->mipChain, frame);
    EXPECT_FALSE(other.underWay());
    EXPECT_EQ(other.inputs.kinds, 0u) << "its inputs are not even prepared";
}

TEST_F(D3D12StandCaptureTest, ARefusedTextureLetsTheCaptureGoWithTheDevicesReason)
{
    // The work's targets refused (the multisampled tiles; and the depth's format): the
    // capture stops making them, holds nothing and says why; started over once the device
    // gives them again, it makes them.
    StandCapture& capture = impl->terrain.stands;
    gfx::FailureScript& script = static_cast<gfx::D3d12Device*>(impl->gpu.device())->script();
    for (const auto refuse : {+[](gfx::FailureScript& s) { s.refuseSampleCount(4); },
                              +[](gfx::FailureScript& s) { s.refuseFormat(DXGI_FORMAT_D32_FLOAT); }}) {
        refuse(script);
        step();
        script.clear();
        EXPECT_EQ(capture.error.rfind("stand capture texture allocation failed: ", 0), 0u) << capture.error;
        EXPECT_GT(capture.error.size(), std::string("stand capture texture allocation failed: ").size())
            << "the device's own reason after it";
        EXPECT_FALSE(capture.underWay());
        EXPECT_FALSE(capture.done);
        EXPECT_FALSE(capture.workMade);
        EXPECT_FALSE(capture.skyArray.resource) << "the textures made before the refusal let go";
        EXPECT_FALSE(capture.sunArray.resource);
        EXPECT_FALSE(capture.result.resource);
        // It stays stopped with its reason until the ground's next upload starts it over.
        step();
        EXPECT_FALSE(capture.workMade);
        capture.restart();
    }
    step();
    EXPECT_TRUE(capture.error.empty()) << capture.error;
    EXPECT_TRUE(capture.workMade);
}

} // namespace
} // namespace qv::test
