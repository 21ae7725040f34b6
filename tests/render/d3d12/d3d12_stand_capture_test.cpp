// The stand capture through the executor: a capture spread over frames by cluster count,
// each kind's views resolved into the sky array with the stand background, the pack into
// the finished array of seven levels; a change of the inputs starting over while the old
// result stays in use; the array limit; the ground's canopy reading the result; and a
// generated ground's stands drawn with the forest's own trees under a low sun.
#include "d3d12_renderer_rig.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/failure_script.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_stand_capture.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "temp_folder.h"
#include "world/ground/small_ground_scene.h"
#include "world/ground/terrain_build_steps.h"
#include "world/ground/terrain_constants.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_ground.h"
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

float halfFloat(uint16_t bits)
{
    const uint32_t exponent = (bits >> 10) & 0x1F;
    const float mantissa = float(bits & 0x3FF) / 1024.0f;
    const float magnitude = exponent == 0 ? std::ldexp(mantissa, -14) : std::ldexp(1.0f + mantissa, int(exponent) - 15);
    return bits & 0x8000 ? -magnitude : magnitude;
}

// One slice of the finished capture's first level: 64 x 64 texels of red, green, blue and
// the sun's share.
std::vector<std::array<float, 4>> packedSlice(D3D12Gpu& gpu, D3D12Texture& packed, uint32_t slice)
{
    constexpr uint32_t kPitch = StandCapture::kTile * 8;
    std::vector<std::array<float, 4>> texels;
    D3D12HostBuffer host = gpu.createReadbackBuffer(uint64_t(kPitch) * StandCapture::kTile, nullptr);
    if (!host.resource)
        return texels;
    gpu.openCommandList();
    gpu.copyTextureToHost(host, packed, kPitch, slice * packed.mipLevels);
    gpu.submit(false);
    gpu.finish();
    void* mapped = nullptr;
    const D3D12_RANGE read{0, size_t(kPitch) * StandCapture::kTile};
    if (FAILED(host.resource->Map(0, &read, &mapped)) || !mapped)
        return texels;
    const auto* halves = static_cast<const uint16_t*>(mapped);
    for (uint32_t i = 0; i < StandCapture::kTile * StandCapture::kTile; ++i)
        texels.push_back({halfFloat(halves[i * 4]), halfFloat(halves[i * 4 + 1]), halfFloat(halves[i * 4 + 2]),
                          halfFloat(halves[i * 4 + 3])});
    const D3D12_RANGE written{0, 0};
    host.resource->Unmap(0, &written);
    return texels;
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
        ASSERT_TRUE(D3D12HubProbe::worldPrograms(*impl).made);
        ASSERT_TRUE(D3D12HubProbe::terrain(*impl).deviceObjectsMade()) << D3D12HubProbe::terrainReason(*impl);
        setSmallGround(stage);
        grid.grid_width = 4;
        grid.grid_height = 2;
        stands.count = 2;
        stands.map = {1, 1, 2, 2, 1, 0, 2, 2};
        stands.trees = {{0, 40}, {40, 24}};
        frame.programs = D3D12HubProbe::worldPrograms(*impl).canopy;
        frame.forest = frame.groundReady = frame.trees = true;
        frame.grid = &grid;
        frame.stands = &stands;
        frame.block = &stage.constants;
        frame.packBlend = &D3D12HubProbe::fixedStates(*impl).opaqueBlend;
    }
    void step()
    {
        D3D12HubProbe::terrain(*impl).stands().step(D3D12HubProbe::terrain(*impl), D3D12HubProbe::gpu(*impl),
                                                    D3D12HubProbe::drawState(*impl), D3D12HubProbe::pipelines(*impl),
                                                    D3D12HubProbe::mipChain(*impl), frame);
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
        ASSERT_NE(p, nullptr) << D3D12HubProbe::worldPrograms(*impl).canopyReason;
    StandCapture& capture = D3D12HubProbe::terrain(*impl).stands();
    // 64 clusters make a budget of 2 a frame: the first kind alone fills the first frame.
    step();
    ASSERT_TRUE(capture.error.empty()) << capture.error;
    EXPECT_TRUE(capture.underWay());
    EXPECT_FALSE(capture.done);
    EXPECT_EQ(capture.nextKind, 1u);
    EXPECT_EQ(capture.workLayers, 8u);
    EXPECT_EQ(capture.skyArray.slices, 8u);
    EXPECT_EQ(capture.shadowMap.width, 1024u);
    EXPECT_EQ(capture.refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;

    // The first kind's first view holds the stand background the tile was cleared to.
    D3D12HubProbe::gpu(*impl).submit(false);
    D3D12HubProbe::gpu(*impl).finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(D3D12HubProbe::gpu(*impl).readPlaneRect(capture.skyArray, 10, 10, 1, 1, bytes, pitch));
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
    EXPECT_EQ(capture.refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;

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
    StandCapture& capture = D3D12HubProbe::terrain(*impl).stands();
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
    StandCapture& capture = D3D12HubProbe::terrain(*impl).stands();
    step();
    EXPECT_EQ(capture.nextKind, 1u);
    step();
    EXPECT_TRUE(capture.done) << "the two small kinds fit the budget of 32 together";
    EXPECT_EQ(capture.frames, 2u);
}

TEST_F(D3D12StandCaptureTest, TooManyKindsOrNoProgramsCaptureNothing)
{
    StandCapture& capture = D3D12HubProbe::terrain(*impl).stands();
    stands.count = 513;
    step();
    EXPECT_EQ(capture.error, "stand capture exceeds texture-array limit");
    EXPECT_FALSE(capture.underWay());
    EXPECT_FALSE(capture.result.resource);

    StandCapture other;
    stands.count = 2;
    frame.asked = false;
    other.step(D3D12HubProbe::terrain(*impl), D3D12HubProbe::gpu(*impl), D3D12HubProbe::drawState(*impl),
               D3D12HubProbe::pipelines(*impl), D3D12HubProbe::mipChain(*impl), frame);
    EXPECT_FALSE(other.underWay());
    EXPECT_TRUE(other.error.empty());
    frame.asked = true;
    frame.sunOn = true;
    frame.atmospherePending = true; // under the sun the capture waits for the atmosphere
    other.step(D3D12HubProbe::terrain(*impl), D3D12HubProbe::gpu(*impl), D3D12HubProbe::drawState(*impl),
               D3D12HubProbe::pipelines(*impl), D3D12HubProbe::mipChain(*impl), frame);
    EXPECT_FALSE(other.underWay());
    EXPECT_EQ(other.inputs.kinds, 0u) << "its inputs are not even prepared";
}

TEST_F(D3D12StandCaptureTest, ARefusedTextureLetsTheCaptureGoWithTheDevicesReason)
{
    // The work's targets refused (the multisampled tiles; and the depth's format): the
    // capture stops making them, holds nothing and says why; started over once the device
    // gives them again, it makes them.
    StandCapture& capture = D3D12HubProbe::terrain(*impl).stands();
    gfx::FailureScript& script = static_cast<gfx::D3d12Device*>(D3D12HubProbe::gpu(*impl).device())->script();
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

TEST_F(D3D12StandCaptureTest, AGroundsStandsHoldTheirCanopyLitFromTheSunsSide)
{
    // A generated ground folder built and uploaded as the frame does: its stands are its
    // kinds, their clusters its tree placements, drawn with the forest's own trees.
    TempFolder folder("d3d12_stand_capture");
    ASSERT_TRUE(copyGroundFolder(folder / "ground"));
    GroundBuildParams params;
    params.folder = folder / "ground";
    params.heightsPerCell = 8;
    params.texelsPerCell = 8;
    GroundBuild build;
    terrainBuildSteps(build, params, nullptr, nullptr, nullptr);
    ASSERT_TRUE(build.error.empty()) << build.error;
    TerrainStage& built = *D3D12HubProbe::resolve(*impl).terrain;
    built.set = std::move(build.set);
    built.ground = std::move(build.ground);
    // The small folder grows no forest: its forest map is made a forest of 0.8 all over.
    for (size_t i = 0; i < built.ground->forestMap.size(); i += 4)
        built.ground->forestMap[i] = 204;
    D3D12Terrain& terrain = D3D12HubProbe::terrain(*impl);
    std::string error;
    ASSERT_TRUE(terrain.uploadParts(D3D12HubProbe::gpu(*impl), D3D12HubProbe::pipelines(*impl),
                                    D3D12HubProbe::drawState(*impl), D3D12HubProbe::mipChain(*impl), built, error))
        << error;
    const TerrainGround& ground = *built.ground;
    ASSERT_EQ(terrain.standGround().count, built.set->kinds.size());
    D3D12ForestObjects forest;
    ASSERT_TRUE(forest.createForestObjects(D3D12HubProbe::gpu(*impl), D3D12HubProbe::pipelines(*impl),
                                           D3D12HubProbe::drawState(*impl), D3D12HubProbe::mipChain(*impl),
                                           smallTreeAssets(), error))
        << error;
    terrain.useForest(&forest);

    // The sun low along the first view's bearing, casting shadows, under a grey sky.
    TerrainFrameLight light;
    light.sun[0] = 0.0f;
    light.sun[1] = -0.5f;
    light.sun[2] = 0.8660254f;
    light.shadows = true;
    light.sky[0] = {{1.0f, 1.0f, 1.0f}};
    RendererOptions options;
    options.terrainFoliage = 1.0f;
    fillTerrainConstants(TerrainView{}, light, *built.set, ground, {}, nullptr, options, built.constants);
    GroundFrame groundFrame;
    impl->makeGroundFrame(groundFrame);
    frame.grid = built.set.get();
    frame.stands = &terrain.standGround();
    frame.block = &built.constants;
    frame.ground = &groundFrame;
    StandCapture& capture = terrain.stands();
    for (int i = 0; i < 40 && !capture.done; ++i)
        step();
    ASSERT_TRUE(capture.done) << capture.error;
    EXPECT_EQ(capture.refusedDraws, 0u) << D3D12HubProbe::drawState(*impl).failure;
    const std::array<float, 4> tint = capture.inputs.background;

    // The kind of the densest canopy: each view holds canopy where its trees stand, neither
    // black nor the background; the view looking from the sun's side sees more of the sun.
    uint32_t most = 0;
    const auto canopyOf = [&](uint32_t k) {
        return terrain.standGround().trees[k][1] != 0 ? capture.inputs.records[k][0] : 0.0f;
    };
    for (uint32_t k = 0; k < terrain.standGround().count; ++k)
        if (canopyOf(k) > canopyOf(most))
            most = k;
    ASSERT_NEAR(canopyOf(most), 0.8f, 0.01f) << "the stand's mean canopy";
    std::array<double, 4> sunShare{};
    for (uint32_t v = 0; v < 4; ++v) {
        const std::vector<std::array<float, 4>> texels = packedSlice(D3D12HubProbe::gpu(*impl), capture.result,
                                                                     most * 4 + v);
        ASSERT_EQ(texels.size(), size_t(64 * 64));
        uint32_t canopy = 0;
        for (const std::array<float, 4>& t : texels) {
            bool background = true;
            for (size_t c = 0; c < 3; ++c)
                background = background && std::fabs(t[c] - tint[c]) <= tint[c] / 32 + 1e-4f;
            if (background)
                continue;
            ++canopy;
            EXPECT_GT(t[0] + t[1] + t[2], 0.0f) << "view " << v << ": canopy is not black";
            sunShare[v] += t[3];
        }
        EXPECT_GT(canopy, 64u * 64u / 10) << "view " << v << " holds the kind's canopy";
        sunShare[v] /= std::max(canopy, 1u);
    }
    EXPECT_GT(sunShare[0], sunShare[1] + 0.05) << "the sun's side is lit brighter";
    EXPECT_GT(sunShare[0], sunShare[2] + 0.05) << "the sun's side is lit brighter";

    // A kind without trees keeps the background in its four cells: each view is packed
    // into its own cell of the array.
    for (uint32_t k = 0; k < terrain.standGround().count; ++k) {
        if (terrain.standGround().trees[k][1] != 0)
            continue;
        for (uint32_t v = 0; v < 4; ++v)
            for (const std::array<float, 4>& t : packedSlice(D3D12HubProbe::gpu(*impl), capture.result, k * 4 + v)) {
                ASSERT_NEAR(t[0], tint[0], tint[0] / 64 + 1e-4f) << "kind " << k << " view " << v;
                ASSERT_EQ(t[3], 0.0f) << "no sun in an empty stand";
            }
        break;
    }
    terrain.useForest(nullptr);
}

} // namespace
} // namespace qv::test
