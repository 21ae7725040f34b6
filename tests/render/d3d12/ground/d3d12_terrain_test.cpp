#include "d3d12_city_rig.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/ground/d3d12_ground_patch.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/ground/d3d12_terrain_probe.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_mip_chain.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/pass_prep/city_upload.h"
#include "render/pass_prep/water_block.h"
#include "render/present/gpu_timing.h"
#include "render/present/stamping_gpu_clock.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/water_waves.h"
#include "world/render_settings/renderer_options.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using Names = std::vector<std::string>;

// A debugging device layer, so that the list's debug events are kept, with the root
// signature, a draw state and a ground renderer whose ground counts as on the device.
class D3D12TerrainTest : public ::testing::Test {
protected:
    D3D12TerrainTest() : rig(clockedConfig(false), true), pipelines(rig.gpu, programs), state(rig.gpu, pipelines)
    {
        std::string error;
        EXPECT_TRUE(pipelines.createRootSignature(&error)) << error;
        D3D12TerrainProbe::deviceObjectsMade(terrain) = true;
        D3D12TerrainProbe::onDevice(terrain) = true;
        stage.patches.resize(3);
        stage.patches[2].far = true;
        frame.stage = &stage;
        frame.settings = &settings;
        frame.view.DepthEnable = TRUE;
        frame.view.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
        frame.view.DepthFunc = D3D12_COMPARISON_FUNC_GREATER_EQUAL;
    }
    // What a test recorded runs before the terrain lets its resources go, as the renderer's
    // stop waits for the GPU before its parts go.
    ~D3D12TerrainTest() override { rig.gpu.finish(); }

    // The debug events the list recorded since the last call.
    Names events()
    {
        Names out;
        for (const D3D12PartRecord& part : rig.gpu.parts())
            out.insert(out.end(), part.events.begin(), part.events.end());
        Names fresh(out.begin() + std::min(seen, out.size()), out.end());
        seen = out.size();
        return fresh;
    }

    Names ground()
    {
        ++frame.frameSerial;
        EXPECT_TRUE(terrain.drawGround(rig.gpu, state, frame));
        return events();
    }

    D3D12GpuRig rig;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12DrawState state;
    D3D12Terrain terrain;
    TerrainStage stage{TerrainStageTasks{}};
    TerrainPassSettings settings;
    GroundFrame frame;
    size_t seen = 0;
};

TEST_F(D3D12TerrainTest, TheNearAndFarPassesRunInTheirOrderForEachSetting)
{
    // The defaults: depth first near and far, no depth plane and so no mask passes.
    EXPECT_EQ(ground(),
              (Names{"near buildings depth", "near patches depth", "near patches", "near buildings", "near city",
                     "near foliage", "far patches depth", "far patches", "far patches with holes", "far city"}));
    // With the depth plane and depth first near only: the foliage's depth, the buildings' and
    // last the patches', then the masks.
    settings.depth = true;
    settings.depthFirst = "near";
    EXPECT_EQ(ground(), (Names{"near foliage depth", "near buildings depth", "near patches depth", "near patches",
                               "near buildings", "near city", "near foliage", "near mask patches",
                               "near mask buildings", "near mask city", "near mask foliage", "far patches", "far city",
                               "far mask patches", "far mask city"}));
    // Depth first off, a debugging view and the mask counters equal: no depth or mask passes.
    settings.depthFirst = "off";
    settings.show = "normals";
    frame.maskCountersEqual = true;
    EXPECT_EQ(ground(),
              (Names{"near patches", "near buildings", "near city", "near foliage", "far patches", "far city"}));
    // A view without depth takes no depth-first pass even when all are asked; the city's
    // depth waits for a city that may be drawn.
    settings.depthFirst = "all";
    settings.show.clear();
    settings.city = true;
    frame.view.DepthEnable = FALSE;
    EXPECT_EQ(ground(), (Names{"near foliage depth", "near patches", "near buildings", "near city", "near foliage",
                               "far patches", "far city"}));
    EXPECT_EQ(terrain.counts().framesDrawn, 4u);

    // Nothing without the ground on the device.
    D3D12TerrainProbe::onDevice(terrain) = false;
    EXPECT_FALSE(terrain.drawGround(rig.gpu, state, frame));
    EXPECT_TRUE(events().empty());
}

TEST_F(D3D12TerrainTest, TheCascadesThatChangedAreDrawnInFourPassesEach)
{
    std::string error;
    ASSERT_TRUE(terrain.createDeviceObjects(rig.gpu, error)) << error;
    EXPECT_EQ(terrain.patchMeshes()[6][0].indexCount, 64u * 64u * 6u + 4u * 64u * 6u) << "the grid and its skirts";
    const Names perCascade = {" patches", " buildings", " city", " foliage"};
    const auto cascadeNames = [&](std::initializer_list<int> cascades) {
        Names out;
        for (int c : cascades)
            for (const std::string& part : perCascade)
                out.push_back("cascade " + std::to_string(c) + part);
        return out;
    };
    for (ShadowCascade& c : stage.cascades)
        c.enabled = 1;
    stage.cascadeGenerations = {5, 6, 0};
    // While probes are on the cascades stamp their start and each clear.
    ProbedTiming probed;
    frame.timing = &probed.timing;
    terrain.drawShadowCascades(rig.gpu, state, frame);
    frame.timing = nullptr;
    EXPECT_EQ(events(), cascadeNames({0, 1, 2}));
    Names stamped;
    for (const std::string& label : probed.labels())
        if (label.find("clear") != std::string::npos || label == "cascades start")
            stamped.push_back(label);
    EXPECT_EQ(stamped, (Names{"cascades start", "cascade 0 clear", "cascade 1 clear", "cascade 2 clear"}));
    // The same keys again: only the cascade without a key is drawn; a cascade not used is
    // neither cleared nor drawn.
    terrain.drawShadowCascades(rig.gpu, state, frame);
    EXPECT_EQ(events(), cascadeNames({2}));
    stage.cascadeGenerations[1] = 7;
    stage.cascades[2].enabled = 0;
    terrain.drawShadowCascades(rig.gpu, state, frame);
    EXPECT_EQ(events(), cascadeNames({1}));
    EXPECT_EQ(terrain.counts().cascadesDrawn, 5u);
    EXPECT_EQ(state.depthTarget, nullptr) << "the cascades' target is let go";
    rig.gpu.submit(false);
    rig.gpu.finish();
    for (const std::string& m : rig.softDevice().messages())
        ADD_FAILURE() << m;
}

TEST_F(D3D12TerrainTest, TheDeviceObjectsHoldTheirSamplersAndFixedRecords)
{
    std::string error;
    ASSERT_TRUE(terrain.createDeviceObjects(rig.gpu, error)) << error;
    struct SamplerCase {
        uint32_t slot;
        D3D12_FILTER filter;
        D3D12_TEXTURE_ADDRESS_MODE address;
        UINT anisotropy;
        D3D12_COMPARISON_FUNC comparison;
        float border;
    };
    for (const SamplerCase& c :
         {SamplerCase{terrain.records().shadowSampler, D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
                      D3D12_TEXTURE_ADDRESS_MODE_BORDER, 1, D3D12_COMPARISON_FUNC_LESS_EQUAL, 1},
          SamplerCase{terrain.records().wrapSampler, D3D12_FILTER_ANISOTROPIC, D3D12_TEXTURE_ADDRESS_MODE_WRAP, 8,
                      D3D12_COMPARISON_FUNC_NEVER, 0},
          SamplerCase{terrain.records().clampSampler, D3D12_FILTER_ANISOTROPIC, D3D12_TEXTURE_ADDRESS_MODE_CLAMP, 8,
                      D3D12_COMPARISON_FUNC_NEVER, 0}}) {
        const D3D12_SAMPLER_DESC* d = rig.gpu.samplerDesc(c.slot);
        ASSERT_NE(d, nullptr) << c.slot;
        EXPECT_EQ(d->Filter, c.filter);
        EXPECT_EQ(d->AddressU, c.address);
        EXPECT_EQ(d->AddressW, c.address);
        EXPECT_EQ(d->MaxAnisotropy, c.anisotropy);
        EXPECT_EQ(d->ComparisonFunc, c.comparison);
        EXPECT_EQ(d->BorderColor[3], c.border);
        EXPECT_EQ(d->MipLODBias, 0.0f);
        EXPECT_EQ(d->MaxLOD, D3D12_FLOAT32_MAX);
    }
    EXPECT_EQ(terrain.records().shadowRaster.DepthBias, 2);
    EXPECT_EQ(terrain.records().shadowRaster.SlopeScaledDepthBias, 1.5f);
    EXPECT_EQ(terrain.records().shadowRaster.DepthClipEnable, TRUE);
    EXPECT_EQ(terrain.records().unclippedRaster.DepthClipEnable, FALSE);
    EXPECT_EQ(terrain.records().unclippedRaster.CullMode, D3D12_CULL_MODE_NONE);
    EXPECT_EQ(terrain.records().depthRecord.DepthFunc, D3D12_COMPARISON_FUNC_LESS_EQUAL);
    EXPECT_EQ(terrain.records().depthRecord.StencilEnable, FALSE);
    EXPECT_EQ(terrain.records().depthRecord.StencilReadMask, 0xFF);
    EXPECT_EQ(terrain.records().depthRecord.BackFace.StencilFunc, D3D12_COMPARISON_FUNC_ALWAYS);
    EXPECT_EQ(terrain.records().coverageBlend.AlphaToCoverageEnable, TRUE);
    EXPECT_EQ(terrain.records().coverageBlend.RenderTarget[7].RenderTargetWriteMask, D3D12_COLOR_WRITE_ENABLE_ALL);
    EXPECT_EQ(terrain.records().coverageNoColour.RenderTarget[1].RenderTargetWriteMask, 0);
    EXPECT_EQ(terrain.records().coverageNoColour.RenderTarget[2].RenderTargetWriteMask, D3D12_COLOR_WRITE_ENABLE_ALL);
}

// Each refusal of the device objects leaves them not made, with its sentence.
TEST_F(D3D12TerrainTest, TheDeviceObjectsRefusedSayWhichStepFailed)
{
    std::string error;
    {
        D3D12Terrain made;
        rig.softDevice().script().refuseCall("CreateCommittedResource3");
        EXPECT_FALSE(made.createDeviceObjects(rig.gpu, error));
        EXPECT_EQ(error.rfind("the patch meshes were refused: ", 0), 0u) << error;
        EXPECT_FALSE(made.deviceObjectsMade());
        rig.softDevice().script().clear();
    }
    {
        D3D12Terrain made;
        rig.softDevice().script().refuseFormat(DXGI_FORMAT_R32_TYPELESS);
        EXPECT_FALSE(made.createDeviceObjects(rig.gpu, error));
        EXPECT_EQ(error.rfind("the shadow cascades were refused: ", 0), 0u) << error;
        rig.softDevice().script().clear();
    }
    // Every depth-stencil slot but one held elsewhere.
    D3D12TextureDesc desc;
    desc.width = desc.height = 4;
    desc.format = DXGI_FORMAT_D32_FLOAT;
    desc.depth = true;
    D3D12Texture depth;
    ASSERT_TRUE(rig.gpu.createCommittedTexture(desc, depth, &error)) << error;
    std::vector<uint32_t> held;
    for (uint32_t slot = rig.gpu.makeSliceDepthView(depth, 0); slot != 0; slot = rig.gpu.makeSliceDepthView(depth, 0))
        held.push_back(slot);
    ASSERT_FALSE(held.empty());
    // One left: the cascades' map takes it for its own view, and the cascades find none.
    rig.gpu.giveDepthView(held.back());
    held.pop_back();
    {
        D3D12Terrain made;
        EXPECT_FALSE(made.createDeviceObjects(rig.gpu, error));
        EXPECT_EQ(error, "out of depth-stencil descriptors for the cascades");
    }
    for (uint32_t& slot : held)
        rig.gpu.giveDepthView(slot);
    D3D12Terrain made;
    EXPECT_TRUE(made.createDeviceObjects(rig.gpu, error)) << error;
    EXPECT_TRUE(made.deviceObjectsMade());
}

TEST_F(D3D12TerrainTest, TheGroundsConstantsBindItsSamplersShadowMapAndRayStructures)
{
    std::string error;
    ASSERT_TRUE(terrain.createDeviceObjects(rig.gpu, error)) << error;
    D3D12_SAMPLER_DESC plain{};
    plain.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    plain.AddressU = plain.AddressV = plain.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    plain.MaxLOD = 1000;
    frame.groundSampler = rig.gpu.createSampler(plain);
    plain.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
    frame.sharedSampler = rig.gpu.createSampler(plain);
    frame.mipBias = {0.5f, -1.0f};
    D3D12Texture models, world;
    frame.modelStructure = &models;
    frame.worldStructure = &world;
    frame.worldReach = 40;
    frame.hasWaterRows = true;
    frame.waterRows.wWave = {0, 3, 0, 0};

    const auto bias = [&](uint32_t slot) { return rig.gpu.samplerDesc(state.samplers[slot])->MipLODBias; };
    terrain.bindGroundConstants(state, frame, false, &rig.gpu);
    EXPECT_EQ(state.samplers[0], frame.groundSampler);
    EXPECT_EQ(state.samplers[1], frame.sharedSampler);
    EXPECT_EQ(state.samplers[2], frame.sharedSampler);
    EXPECT_EQ(state.samplers[3], terrain.records().wrapSampler);
    EXPECT_EQ(state.samplers[4], terrain.records().shadowSampler);
    EXPECT_EQ(rig.gpu.samplerDesc(state.samplers[5])->AddressU, D3D12_TEXTURE_ADDRESS_MODE_WRAP);
    EXPECT_EQ(bias(5), -1.0f) << "the wrapping sampler by the second bias";
    EXPECT_EQ(rig.gpu.samplerDesc(state.samplers[6])->AddressU, D3D12_TEXTURE_ADDRESS_MODE_CLAMP);
    EXPECT_EQ(bias(6), 0.5f) << "the clamping sampler by the first";
    EXPECT_EQ(bias(7), 0.5f);
    EXPECT_EQ(bias(8), -1.0f);
    EXPECT_EQ(rig.gpu.samplerDesc(state.samplers[8])->Filter, D3D12_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(state.textures[11], &terrain.cascades());
    EXPECT_EQ(state.textures[127], &models);
    EXPECT_EQ(state.textures[126], &world);
    EXPECT_EQ(state.textures[46], nullptr) << "no stand capture";
    EXPECT_EQ(state.textures[32], nullptr) << "no wave field made";
    EXPECT_EQ(terrain.waterCopy().wWave[1], 3.0f) << "no wave simulation: the rows as the frame gave them";
    EXPECT_EQ(terrain.counts().worldChanges, 1u);
    EXPECT_EQ(terrain.counts().worldChangesUsed, 1u);

    // A cascade pass: no shadow map, no bias, no ray structures.
    state.samplersChanged = false;
    terrain.bindGroundConstants(state, frame, true, &rig.gpu);
    EXPECT_EQ(state.samplers[5], terrain.records().wrapSampler);
    EXPECT_EQ(state.samplers[6], terrain.records().clampSampler);
    EXPECT_EQ(state.samplers[7], frame.sharedSampler);
    EXPECT_TRUE(state.samplersChanged);
    EXPECT_EQ(state.textures[11], nullptr);
    EXPECT_EQ(state.textures[127], nullptr);
    EXPECT_EQ(state.textures[126], nullptr);
    // Set again as they are, nothing is marked changed.
    state.samplersChanged = false;
    terrain.bindGroundConstants(state, frame, true, &rig.gpu);
    EXPECT_FALSE(state.samplersChanged);
    EXPECT_EQ(terrain.counts().worldChanges, 1u) << "the same structure";
}

TEST(D3D12GroundRayBlockTest, TheMainViewGivesTheModelsSpheresAndTheWorldsReach)
{
    GroundFrame frame;
    D3D12Texture models, world;
    std::vector<std::array<float, 4>> spheres(130);
    for (size_t i = 0; i < spheres.size(); ++i)
        spheres[i] = {float(i), 1, 2, 3};
    frame.modelStructure = &models;
    frame.modelFlags = {0x3F800000u, 2u};
    frame.spheres = spheres.data();
    frame.sphereCount = 130;
    frame.worldStructure = &world;
    frame.worldReach = 80;
    frame.worldLimit = 500;
    frame.worldSecond = 0.25f;
    const std::array<float, kGroundRayFloats> rays = groundRayBlock(frame, true, 300);
    uint32_t flags[2];
    std::memcpy(flags, &rays[1], sizeof flags);
    EXPECT_EQ(rays[0], 1.0f);
    EXPECT_EQ(flags[0], 0x3F800000u);
    EXPECT_EQ(flags[1], 2u);
    EXPECT_EQ(rays[3], 130.0f);
    EXPECT_EQ(rays[4 + 4 * 126], 126.0f) << "the 127th sphere";
    EXPECT_EQ(rays[4 + 4 * 127], 1.0f) << "trReflect follows the 127 spheres";
    EXPECT_EQ(rays[4 + 4 * 127 + 1], 80.0f);
    EXPECT_EQ(rays[4 + 4 * 127 + 2], -300.0f) << "the nearer of the two limits";
    EXPECT_EQ(rays[4 + 4 * 127 + 3], 0.25f);
    EXPECT_EQ(rays[4 + 4 * 128], 0.0f);
    // A cascade pass, or a world without reach: zeros.
    EXPECT_EQ(groundRayBlock(frame, false, 300), (std::array<float, kGroundRayFloats>{}));
    frame.modelStructure = nullptr;
    frame.worldReach = 0;
    EXPECT_EQ(groundRayBlock(frame, true, 300), (std::array<float, kGroundRayFloats>{}));
}

// The sea's reflections by ray: a frame serial that asks is counted once however often its
// ground draws, traced when the model pass's map of that serial came with it; the map is
// bound for the main view with its reach and centre.
TEST_F(D3D12TerrainTest, TheSeasReflectionsAreCountedOnceASerialAndTheirMapBoundForTheMainView)
{
    RendererOptions options;
    ASSERT_TRUE(terrain.drawGround(rig.gpu, state, frame));
    EXPECT_EQ(terrain.groundReport(options, "", 0, "", GroundPatchRecord{}).find("the sea's reflections"),
              std::string::npos)
        << "no frame asked";

    D3D12Texture map;
    struct Step {
        uint64_t serial;
        bool wished, mapped;
        int draws;
        const char* line; // empty: no line
    };
    const Step steps[] = {
        {4, false, false, 1, ""},
        {5, true, false, 2,
         "  the sea's reflections by ray: not traced - no top level with the world, the sea's one probe on frame 5; 0 "
         "of the 1 frames that asked traced the world\n"},
        {6, true, true, 3,
         "  the sea's reflections by ray: traced on frame 6; 1 of the 2 frames that asked traced the world\n"},
        {7, false, true, 1,
         "  the sea's reflections by ray: traced on frame 6; 1 of the 2 frames that asked traced the world\n"},
        {8, true, true, 1,
         "  the sea's reflections by ray: traced on frame 8; 2 of the 3 frames that asked traced the world\n"},
    };
    for (const Step& step : steps) {
        frame.frameSerial = step.serial;
        frame.seaWished = step.wished;
        frame.sea = step.mapped ? &map : nullptr;
        frame.seaReach = 300;
        frame.seaCentre = {10, -20};
        for (int i = 0; i < step.draws; ++i)
            ASSERT_TRUE(terrain.drawGround(rig.gpu, state, frame));
        EXPECT_EQ(seaReflectionsLine(terrain.counts().seaReflections), step.line) << step.serial;
        const std::string report = terrain.groundReport(options, "", 0, "", GroundPatchRecord{});
        if (*step.line)
            EXPECT_NE(report.find(step.line), std::string::npos) << report;
    }

    terrain.bindGroundConstants(state, frame, false, &rig.gpu);
    EXPECT_EQ(state.textures[83], &map);
    const std::array<float, kGroundRayFloats> rays = groundRayBlock(frame, true, 300);
    EXPECT_EQ((std::array<float, 4>{rays[8 + 4 * 127], rays[9 + 4 * 127], rays[10 + 4 * 127], rays[11 + 4 * 127]}),
              (std::array<float, 4>{1, 300, 10, -20}))
        << "trSea follows trReflect: on, the reach, the centre";
    terrain.bindGroundConstants(state, frame, true, &rig.gpu);
    EXPECT_EQ(state.textures[83], nullptr) << "a cascade pass reads no sea";
    EXPECT_EQ(groundRayBlock(frame, false, 300), (std::array<float, kGroundRayFloats>{}));
    frame.seaReach = 0;
    terrain.bindGroundConstants(state, frame, false, &rig.gpu);
    EXPECT_EQ(state.textures[83], nullptr) << "no reach, no sea";
}

TEST(WaterWaveRowsTest, TheCascadesRowsTheSlopeLeftOutAndTheSmallestCell)
{
    WaterBlock block;
    block.wWave = {0, 3, 0, 0};
    block.wTile = {9, 9, 9, 9};
    WaveConstants waves;
    waves.cascadeCount = 2;
    waves.cascadeSizes = {256, 64, 16};
    waves.roughnessVariance = 8;
    std::vector<GroundPatch> patches(2);
    patches[0].size = 64;
    patches[0].quads = 4;
    patches[1].size = 8;
    patches[1].quads = 1;
    applyWaveRows(block, waves, patches, 1.0f, 5);
    EXPECT_EQ(block.wTile, (Float4{256, 64, 0, 1}));
    EXPECT_EQ(block.wTile2[1], 0.5f);
    EXPECT_EQ(block.wTile3[2], 1.0f);
    EXPECT_EQ(block.wSss[3], 5.0f);
    EXPECT_EQ(block.wSss[2], 8.0f);
    EXPECT_EQ(block.wWave[1], 5.0f) << "sqrt(9 + 2 x 8)";
    applyWaveRows(block, waves, {}, 1.0f, 5);
    EXPECT_EQ(block.wSss[2], 32.0f) << "no patches";
}

TEST_F(D3D12TerrainTest, TheFrameStartRunsOnceAFrameAndPutsTheBindingsBack)
{
    D3D12Texture table;
    state.constants[3] = 0x12340000;
    state.textures[5] = &table;
    state.samplers[9] = 7;
    const DrawBindings before = state.bindings();
    // The frame start is timed as the frame's span 10.
    StampingClock clock;
    GpuTiming timing;
    timing.setClock(&clock);
    timing.beginFrame();
    frame.timing = &timing;
    frame.frameSerial = 1;
    terrain.beginFrame(rig.gpu, state, frame);
    EXPECT_EQ(terrain.frameStarted(), 1u);
    EXPECT_EQ(clock.points, (std::vector<uint32_t>{20, 21}));
    EXPECT_TRUE(timing.slot(timing.currentSlot()).ended[10]);
    const DrawBindings after = state.bindings();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "every binding put back";
    EXPECT_EQ(terrain.counts().forestCulls, 0u) << "no forest to count";
    // The same frame again changes nothing, nor times it.
    terrain.beginFrame(rig.gpu, state, frame);
    EXPECT_EQ(clock.points.size(), 2u);
    frame.timing = nullptr;
    frame.frameSerial = 2;
    terrain.beginFrame(rig.gpu, state, frame);
    EXPECT_EQ(terrain.frameStarted(), 2u);
    // Off the device and not drawn lately: no frame start.
    D3D12TerrainProbe::onDevice(terrain) = false;
    frame.frameSerial = 4;
    terrain.beginFrame(rig.gpu, state, frame);
    EXPECT_EQ(terrain.frameStarted(), 2u);
}

// The frame step captures the stands inside itself, once its arrays are staged and its
// frame started; off the device it does nothing, the capture neither.
TEST_F(D3D12TerrainTest, TheFrameStepCapturesTheStandsAfterItsFrameStart)
{
    D3D12MipChain chain;
    std::vector<uint64_t> seenAtCapture;
    const auto capture = [&] { seenAtCapture = {terrain.arraysSerial(), terrain.frameStarted()}; };
    frame.frameSerial = 5;
    terrain.frameStep(rig.gpu, state, pipelines, chain, frame, RendererOptions{}, capture);
    EXPECT_EQ(seenAtCapture, (std::vector<uint64_t>{5, 5}));
    seenAtCapture.clear();
    D3D12TerrainProbe::onDevice(terrain) = false;
    frame.frameSerial = 6;
    terrain.frameStep(rig.gpu, state, pipelines, chain, frame, RendererOptions{}, capture);
    EXPECT_TRUE(seenAtCapture.empty());
}

// The counts the report gives are the last frame's that drew the ground: the cascades drawn
// after it leave the city's as they were (the patches' are checked over a drawn ground in
// D3D12TerrainPictureTest), and a frame stepped whose batches held no ground marker
// (its step and cascades ran, its picture drew no ground) is counted apart and named.
TEST_F(D3D12TerrainTest, TheLastDrawnFramesCountsStayThroughCascadesAndUndrawnFrames)
{
    D3D12MipChain chain;
    const auto step = [&](uint64_t serial) {
        frame.frameSerial = serial;
        terrain.frameStep(rig.gpu, state, pipelines, chain, frame, RendererOptions{}, nullptr);
    };
    step(5);
    ASSERT_TRUE(terrain.drawGround(rig.gpu, state, frame));
    terrain.city().structureDraws = 2;
    for (ShadowCascade& c : stage.cascades)
        c.enabled = 1;
    stage.cascadeGenerations = {1, 2, 3};
    step(6);
    terrain.drawShadowCascades(rig.gpu, state, frame);
    EXPECT_EQ(terrain.counts().cascadesDrawn, 3u);
    EXPECT_EQ(terrain.city().structureDraws, 2u);
    EXPECT_EQ(terrain.counts().framesNotDrawn, 0u) << "frame 5 drew its ground";
    step(7);
    EXPECT_EQ(terrain.counts().framesNotDrawn, 1u) << "frame 6 drew none";
    ASSERT_TRUE(terrain.drawGround(rig.gpu, state, frame));
    step(8);
    EXPECT_EQ(terrain.counts().framesNotDrawn, 1u);
    RendererOptions options;
    const std::string report = terrain.groundReport(options, "", 0, "", GroundPatchRecord{});
    EXPECT_NE(report.find("; 2 frames drawn, 3 cascades drawn; 1 frames stepped that drew no ground (no ground "
                          "marker in their batches: their cascades only, not counted in the last frame's draws)\n"),
              std::string::npos)
        << report;
}

TEST_F(D3D12TerrainTest, ACountedFrameGivesItsStatisticsTable)
{
    std::string answer;
    terrain.askPipelineStatistics(answer, rig.gpu);
    EXPECT_EQ(answer, "armed: the next frame's ground is counted; ask again\n");
    frame.frameSerial = 41;
    EXPECT_EQ(ground().size(), 10u);
    EXPECT_TRUE(terrain.countedFrame().done);
    EXPECT_FALSE(terrain.countedFrame().armed);
    EXPECT_EQ(terrain.countedFrame().names.size(), 10u);
    EXPECT_EQ(terrain.countedFrame().serial, 42u);

    // Asked before the GPU finished the frame: the armed text stands.
    rig.softQueue().holdSignals();
    rig.gpu.submit(false);
    answer.clear();
    terrain.askPipelineStatistics(answer, rig.gpu);
    EXPECT_EQ(answer, "the counted frame is not done yet - ask again\n"
                      "armed: the next frame's ground is counted; ask again\n");
    rig.softQueue().finishHeld();

    // Known values in the readbacks: the passes' records, their samples and their ticks.
    const auto write = [&](D3D12HostBuffer& buffer, const void* bytes, size_t size, size_t offset) {
        void* mapped = nullptr;
        ASSERT_EQ(buffer.resource->Map(0, nullptr, &mapped), S_OK);
        std::memcpy(static_cast<uint8_t*>(mapped) + offset, bytes, size);
        buffer.resource->Unmap(0, nullptr);
    };
    PassStatistics first{};
    first.vertices = 1200;
    first.vsRuns = 900;
    first.primitives = 400;
    first.clipperRuns = 380;
    first.clipperPrimitives = 350;
    first.psRuns = 70000;
    write(D3D12TerrainProbe::queries(terrain).statisticsBack, &first, sizeof first, 0);
    const uint64_t samples = 65536;
    write(D3D12TerrainProbe::queries(terrain).occlusionBack, &samples, 8, 16384 * 8 + 2 * 8);
    const uint64_t frequency = D3D12TerrainProbe::queries(terrain).frequency;
    uint64_t ticks[20] = {1000, 1000 + frequency / 400}; // 2.5 ms, and none for the others
    write(D3D12TerrainProbe::queries(terrain).timestampsBack, ticks, sizeof ticks, 0);
    answer.clear();
    terrain.askPipelineStatistics(answer, rig.gpu);
    const std::string zeros = "           0          0         0           0          0          0               0   "
                              "0.000\n";
    const std::string expected =
        "ground pipeline, frame 42: 10 passes counted\n"
        "  pass                          vertices    VS runs  prims in  to clipper  prims out    PS runs  samples "
        "passed      ms\n"
        "  near buildings depth              1200        900       400         380        350      70000            "
        "   0   2.500\n"
        "  near patches depth        " +
        zeros + "  near patches              " +
        "           0          0         0           0          0          0           65536   0.000\n"
        "  near buildings            " +
        zeros + "  near city                 " + zeros + "  near foliage              " + zeros +
        "  far patches depth         " + zeros + "  far patches               " + zeros +
        "  far patches with holes    " + zeros + "  far city                  " + zeros +
        "  patches tested alone into the finished depth: 0 of 3\n"
        "  near: 0 patches, 0 triangles, 0 samples shown; no sample 0 (0 triangles), under 64 samples 0 (0 "
        "triangles)\n"
        "  far : 0 patches, 0 triangles, 0 samples shown; no sample 0 (0 triangles), under 64 samples 0 (0 "
        "triangles)\n";
    EXPECT_EQ(answer, expected);
    EXPECT_TRUE(terrain.countedFrame().armed) << "the next frame is armed again";
    // A frame without the ground leaves it armed.
    EXPECT_FALSE(terrain.countedFrame().done);
}

TEST_F(D3D12TerrainTest, TheCityTablesAndDataAreBoundOnceItsPartsAreMade)
{
    CityUpload upload;
    for (uint32_t slot : {1u, 3u, 13u}) {
        CityUpload::Buffer item;
        item.slot = slot;
        item.bytes.assign(16, uint8_t(slot));
        item.stride = 16;
        upload.buffers.push_back(item);
    }
    recordCity(rig.gpu, terrain.city(), upload);
    ASSERT_TRUE(terrain.city().ready) << terrain.city().reason;
    terrain.bindCityTables(state);
    EXPECT_EQ(state.textures[61], &terrain.city().slots[1]);
    EXPECT_EQ(state.textures[73], &terrain.city().slots[13]);
    EXPECT_EQ(state.textures[63], nullptr) << "the cells are not one of the tables";
    EXPECT_EQ(state.textures[62], nullptr) << "a slot the record left empty";
    // A ground frame leaves none of the city's registers bound after it.
    ground();
    EXPECT_EQ(state.textures[61], nullptr);
    EXPECT_EQ(state.textures[73], nullptr);
    recordCity(rig.gpu, terrain.city(), CityUpload{});
    EXPECT_FALSE(terrain.city().ready);
}

TEST_F(D3D12TerrainTest, TheStatisticsBufferOnlyGrowsWithAQuarterToSpare)
{
    EXPECT_FALSE(terrain.ensureStatsBuffer(rig.gpu, 0));
    struct Step {
        uint32_t entries;
        uint32_t capacity;
    };
    for (const Step& step : {Step{100, 1024}, Step{1000, 1024}, Step{1100, 1375}, Step{1200, 1375}, Step{2000, 2500}}) {
        ASSERT_TRUE(terrain.ensureStatsBuffer(rig.gpu, step.entries)) << step.entries;
        EXPECT_EQ(terrain.statsCapacity(), step.capacity) << step.entries;
        EXPECT_EQ(terrain.statsBuffer().byteSize, uint64_t(step.capacity) * 32) << step.entries;
    }
}

TEST(D3D12TerrainTableTest, PatchSizeClassesAndThePatchSums)
{
    struct Case {
        uint32_t size, expected;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{33, 6}, Case{64, 6}, Case{200, 6}})
        EXPECT_EQ(patchSizeClass(c.size), c.expected) << c.size;
    const std::vector<PatchTest> patches = {{8, 0, 0}, {8, 0, 0}, {32, 0, 1}, {2, 0, 0}};
    const std::string table = groundStatisticsTable(7, {}, {}, {}, {}, 0, patches, {0, 10, 500, 64}, 20000);
    EXPECT_EQ(table, "ground pipeline, frame 7: 0 passes counted\n"
                     "  pass                          vertices    VS runs  prims in  to clipper  prims out    PS runs  "
                     "samples passed      ms\n"
                     "  patches tested alone into the finished depth: 4 of 20000\n"
                     "  near: 3 patches, 18 triangles, 74 samples shown; no sample 1 (8 triangles), under 64 samples "
                     "1 (8 triangles)\n"
                     "  far : 1 patches, 32 triangles, 500 samples shown; no sample 0 (0 triangles), under 64 samples "
                     "0 (0 triangles)\n");
}

} // namespace
} // namespace qv::test
