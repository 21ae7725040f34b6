// Variable-rate shading: the frame's reasons on devices of tier 0, 1 and 2 and the report's
// line; the rate image measured from a picture through the Vulkan executor on lavapipe.
#include "render/d3d12/ground/d3d12_shading_rates.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_work.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_rate_state.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"
#include "world/atmosphere/atmo_constants.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace qv::test {
namespace {

plat::gfx::D3d12Config tierConfig(uint32_t tier)
{
    plat::gfx::D3d12Config config;
    config.allOptionalFeatures = tier != 0;
    config.shadingRateTier = tier;
    return config;
}

constexpr const char* kOff = "renderer.vrs is off";
constexpr const char* kNoTier = "the device has no image-based shading rates (VRS tier 2)";
constexpr const char* kNoWorld = "the frame draws no advanced world";
constexpr const char* kNoRates = "no rates yet for a world this size (they are measured from the frame before)";

TEST(D3D12RateStateTest, TheReasonsOnDevicesOfTierZeroOneAndTwo)
{
    struct Case {
        uint32_t tier;
        bool enabled, world, measured;
        const char* reason; // null: shaded
    };
    const Case cases[] = {
        {0, false, true, true, kOff},     {0, true, true, true, kNoTier},    {1, false, true, true, kOff},
        {1, true, true, true, kNoTier},   {2, false, true, true, kOff},      {2, true, false, true, kNoWorld},
        {2, true, true, false, kNoRates}, {2, true, false, false, kNoWorld}, {2, true, true, true, nullptr},
    };
    for (const Case& c : cases) {
        D3D12GpuRig rig(tierConfig(c.tier), false);
        std::string error;
        ASSERT_TRUE(rig.gpu.checkFloor(&error)) << error;
        const D3D12DeviceFeatures& f = rig.gpu.features();
        EXPECT_EQ(f.shadingRateTier, c.tier);
        D3D12RateState state;
        EXPECT_EQ(state.reason, kOff) << "as made";
        state.decide({c.enabled, f.shadingRateTier, f.shadingRateTile, c.world, c.measured});
        const std::string want = c.reason ? c.reason : "";
        EXPECT_EQ(state.reason, want) << c.tier;
        EXPECT_EQ(state.shaded, c.reason == nullptr) << c.tier;
        EXPECT_EQ(state.framesShaded, c.reason ? 0u : 1u);
        EXPECT_EQ(state.framesNot, c.reason && c.enabled ? 1u : 0u) << "counted only with renderer.vrs on";
        EXPECT_EQ(state.tilePixels, c.tier >= 2 ? 8u : 0u);
    }
    D3D12RateState noTile;
    noTile.decide({true, 2, 0, true, true});
    EXPECT_EQ(noTile.reason, "the device names no rate image tile");
}

TEST(D3D12RateStateTest, TheReportLine)
{
    const float levels[2] = {4, 4.0f / 3};
    D3D12RateState state;
    EXPECT_EQ(state.describe(levels, true), "  vrs: off (renderer.vrs)\n");
    state.decide({true, 1, 0, true, false});
    EXPECT_EQ(state.describe(levels, false),
              "  vrs: not this frame: the device has no image-based shading rates (VRS tier 2); tiles 0 px, 2x2 below "
              "4.00 levels (no 4x4 on this device); 0 frames' ground shaded so, 1 not, 0 frames measured\n");
    state.decide({true, 2, 8, true, true});
    state.framesMeasured = 3;
    state.readBack = true;
    state.tiles1x1 = 1;
    state.tiles2x2 = 1;
    state.tiles4x4 = 2;
    EXPECT_EQ(state.describe(levels, true),
              "  vrs: this frame's ground shaded by the rates; tiles 8 px, 2x2 below 4.00 levels, 4x4 below 1.33; 1 "
              "frames' ground shaded so, 1 not, 3 frames measured; the last read back: 25.0% of tiles 1x1, 25.0% 2x2, "
              "50.0% 4x4\n");
    state.tiles1x1 = state.tiles2x2 = state.tiles4x4 = 0;
    state.decide({false, 2, 8, true, true});
    EXPECT_NE(state.describe(levels, true).find("not this frame: renderer.vrs is off"), std::string::npos)
        << "frames were shaded before";
    EXPECT_NE(state.describe(levels, true).find("0.0% of tiles 1x1, 0.0% 2x2, 0.0% 4x4"), std::string::npos);
}

TEST(D3D12RateStateTest, TheRateConstants)
{
    const float levels[2] = {4, 1.5f};
    float block[12];
    D3D12ShadingRates::fillConstants(block, 20, 12, 8, levels, false, true);
    const float want[12] = {20, 12, 8, 3, 4, 1.5f, 0, 2, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(block[i], want[i]) << i;
}

// A tier-2 device (8-pixel tiles, 4x4 rates) with the two programs, run through the Vulkan
// executor; the device records the dispatches with their state too, and the tests read that
// record.
class D3D12ShadingRatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(rig.gpu.checkFloor(&error)) << error;
        ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
        scope = std::make_unique<plat::gfx::D3d12ExecutorScope>(rig.softDevice(), *executor);
        ASSERT_TRUE(pipelines.createRootSignature(&error)) << error;
        const char* entries[2] = {"csVrsStep", "csVrsRate"};
        for (int i = 0; i < 2; ++i) {
            std::vector<uint8_t> code;
            ASSERT_TRUE(compileShaderText(buildShaderSources(12), entries[i], "cs_5_0", 0, code, error)) << error;
            made[i] = programs.addProgram(std::move(code), &error);
            ASSERT_NE(made[i], nullptr) << error;
        }
        rates.setPrograms(made[0], made[1]);
        AtmoConstants atmo{};
        atmo.atmoGrade[3] = 1;
        viewBlock = rig.gpu.uploadConstants(&atmo, sizeof atmo, sizeof atmo);
    }
    void TearDown() override { scope.reset(); }
    std::vector<plat::gfx::WorkRecord<plat::gfx::D3d12Snapshot>> dispatches()
    {
        rig.gpu.finish();
        return rig.softDevice().work().draws().take();
    }

    D3D12GpuRig rig{tierConfig(2), false};
    D3D12Programs programs;
    D3D12Pipelines pipelines{rig.gpu, programs};
    D3D12DrawState state{rig.gpu, pipelines};
    const D3D12Program* made[2] = {};
    D3D12ShadingRates rates;
    D3D12RateState rateState;
    uint64_t viewBlock = 0;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope;
};

TEST_F(D3D12ShadingRatesTest, TheStepsAndTheRatesAreDispatchedOverTheTileGrid)
{
    // 20 x 12 pixels in 8-pixel tiles: the last column and row of tiles cover the rest.
    const std::vector<uint32_t> grey(20 * 12, 0xFF808080u);
    D3D12Texture picture;
    ASSERT_TRUE(rig.gpu.textureFromPixels(grey.data(), 20, 12, picture));
    const float levels[2] = {4, 4.0f / 3};
    EXPECT_FALSE(rates.ratesMeasured());
    (void)dispatches();
    rates.measure(rig.gpu, state, picture, viewBlock, 1, levels, rateState);
    EXPECT_TRUE(rates.note().empty()) << rates.note();
    EXPECT_TRUE(rates.ratesMeasured());
    EXPECT_EQ(rateState.framesMeasured, 1u);
    EXPECT_EQ(rates.stepPlane().width, 3u);
    EXPECT_EQ(rates.stepPlane().height, 2u);
    EXPECT_EQ(rates.stepPlane().format, DXGI_FORMAT_R32_FLOAT);
    EXPECT_EQ(rates.rateImage().format, DXGI_FORMAT_R8_UINT);
    auto work = dispatches();
    ASSERT_EQ(work.size(), 2u);
    EXPECT_TRUE(work[0].args.dispatch());
    EXPECT_EQ(std::vector<uint32_t>(work[0].args.groups, work[0].args.groups + 3), (std::vector<uint32_t>{3, 2, 1}))
        << "a group a tile";
    EXPECT_EQ(std::vector<uint32_t>(work[1].args.groups, work[1].args.groups + 3), (std::vector<uint32_t>{1, 1, 1}))
        << "8 x 8 tiles a group";
    EXPECT_EQ(state.unordered[0], nullptr) << "the unordered slots are emptied";
    EXPECT_EQ(state.textures[90], nullptr);

    // The ground of the next frame at that size gets the image, and the frame measured
    // after it reads the rates it had.
    rateState.decide({true, 2, 8, true, rates.ratesMeasured()});
    ASSERT_TRUE(rateState.shaded);
    EXPECT_EQ(rates.groundRates(rateState, 20, 13, 2), nullptr) << "another size";
    EXPECT_EQ(rates.groundRates(rateState, 20, 12, 2), &rates.rateImage());
    EXPECT_EQ(rates.ratesFrame(), 2u);
    const ID3D12Resource* image = rates.rateImage().resource.Get();
    rates.measure(rig.gpu, state, picture, viewBlock, 2, levels, rateState);
    EXPECT_EQ(rates.rateImage().resource.Get(), image) << "the same tile grid keeps both textures";
    EXPECT_EQ(rateState.framesMeasured, 2u);
    EXPECT_EQ(dispatches().size(), 2u);
}

TEST_F(D3D12ShadingRatesTest, TheRatesFollowThePicturesStepsThroughTheExecutor)
{
    // Six tiles in a row: an edge of 100 levels in the first, flat grey after it, and a
    // ramp of 2 levels a pixel in the last. A tile takes the largest step of it and its
    // neighbours: 1x1 by the edge, 2x2 by the ramp (below 4 levels), 4x4 between (below 4/3).
    std::vector<uint32_t> pixels(48 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 48; ++x) {
            const uint32_t grey = x < 4 ? 0 : x < 40 ? 100 : 100 + 2 * (x - 40);
            pixels[y * 48 + x] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    D3D12Texture picture;
    ASSERT_TRUE(rig.gpu.textureFromPixels(pixels.data(), 48, 8, picture));
    const float levels[2] = {4, 4.0f / 3};
    const auto read = [&](D3D12Texture& texture, uint32_t texelBytes) {
        std::vector<uint8_t> bytes;
        uint32_t width = 0, rows = 0;
        std::string failure;
        EXPECT_TRUE(readSubresource(rig.gpu, texture, 0, texelBytes, bytes, width, rows, failure)) << failure;
        return bytes;
    };
    const std::vector<uint8_t> want = {D3D12ShadingRates::rate1x1, D3D12ShadingRates::rate1x1,
                                       D3D12ShadingRates::rate4x4, D3D12ShadingRates::rate4x4,
                                       D3D12ShadingRates::rate2x2, D3D12ShadingRates::rate2x2};
    rates.measure(rig.gpu, state, picture, viewBlock, 1, levels, rateState);
    EXPECT_EQ(read(rates.rateImage(), 1), want);
    const std::vector<uint8_t> stepBytes = read(const_cast<D3D12Texture&>(rates.stepPlane()), 4);
    ASSERT_EQ(stepBytes.size(), 24u);
    float steps[6];
    std::memcpy(steps, stepBytes.data(), sizeof steps);
    const float wantSteps[6] = {100, 0, 0, 0, 0, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(steps[i], wantSteps[i], 1e-3) << "tile " << i;

    // Measured again after a ground shaded by them, each tile steps at its rate's spacing:
    // the flat tiles stay flat, the tile before the ramp sees half of its first step.
    rateState.decide({true, 2, 8, true, rates.ratesMeasured()});
    ASSERT_EQ(rates.groundRates(rateState, 48, 8, 2), &rates.rateImage());
    rates.measure(rig.gpu, state, picture, viewBlock, 2, levels, rateState);
    EXPECT_EQ(read(rates.rateImage(), 1), want);
    std::memcpy(steps, read(const_cast<D3D12Texture&>(rates.stepPlane()), 4).data(), sizeof steps);
    EXPECT_NEAR(steps[4], 1, 1e-3);
    EXPECT_NEAR(steps[5], 2, 1e-3);
    EXPECT_EQ(executor->skipped(), 0u);
    EXPECT_EQ(executor->executed(), 4u);
    EXPECT_TRUE(rates.note().empty()) << rates.note();
}

TEST_F(D3D12ShadingRatesTest, TheGroundSetsTheImageAndTakesItAwayAfter)
{
    const std::vector<uint32_t> grey(16 * 16, 0xFF808080u);
    D3D12Texture picture;
    ASSERT_TRUE(rig.gpu.textureFromPixels(grey.data(), 16, 16, picture));
    const float levels[2] = {4, 4.0f / 3};
    rates.measure(rig.gpu, state, picture, viewBlock, 1, levels, rateState);
    (void)dispatches();
    D3D12ShadingRates::beginGround(rig.gpu, rates.rateImage());
    D3D12ShadingRates::groundPass(rig.gpu, true);
    EXPECT_EQ(rates.rateImage().layout, D3D12_BARRIER_LAYOUT_SHADING_RATE_SOURCE);
    D3D12ShadingRates::groundPass(rig.gpu, false);
    // The work recorded while the image is set carries it (a measurement stands for a draw).
    rates.measure(rig.gpu, state, picture, viewBlock, 2, levels, rateState);
    D3D12ShadingRates::endGround(rig.gpu);
    rates.measure(rig.gpu, state, picture, viewBlock, 3, levels, rateState);
    const auto work = dispatches();
    ASSERT_EQ(work.size(), 4u);
    EXPECT_NE(work[0].state.shadingRateImage, nullptr);
    EXPECT_EQ(work[0].state.shadingRate, uint32_t(D3D12_SHADING_RATE_1X1));
    EXPECT_EQ(work[2].state.shadingRateImage, nullptr);
    EXPECT_FALSE(rig.saidSomething("RSSetShadingRate")) << "tier 2 takes the combiners and the image";
}

TEST_F(D3D12ShadingRatesTest, ARefusedTextureIsNotedAndBothAreReleased)
{
    const std::vector<uint32_t> grey(40 * 12, 0xFF808080u);
    D3D12Texture picture;
    ASSERT_TRUE(rig.gpu.textureFromPixels(grey.data(), 40, 12, picture));
    const float levels[2] = {4, 4.0f / 3};
    rig.softDevice().script().refuseFormat(DXGI_FORMAT_R8_UINT);
    rates.measure(rig.gpu, state, picture, viewBlock, 1, levels, rateState);
    rig.softDevice().script().clear();
    EXPECT_EQ(rates.note().rfind("the rate image was refused: ", 0), 0u) << rates.note();
    EXPECT_FALSE(rates.ratesMeasured());
    EXPECT_EQ(rates.stepPlane().resource, nullptr) << "both released";
    EXPECT_EQ(rateState.framesMeasured, 0u);
    rates.measure(rig.gpu, state, picture, viewBlock, 2, levels, rateState);
    EXPECT_TRUE(rates.ratesMeasured()) << "made on the next frame";
    EXPECT_EQ(rates.note().rfind("the rate image was refused: ", 0), 0u) << "success does not clear the note";
}

TEST(D3D12ShadingRatesSkipTest, NothingIsMeasuredBelowTierTwoOrWithoutPrograms)
{
    for (uint32_t tier : {0u, 1u, 2u}) {
        D3D12GpuRig rig(tierConfig(tier), false);
        std::string error;
        ASSERT_TRUE(rig.gpu.checkFloor(&error)) << error;
        D3D12Programs programs;
        D3D12Pipelines pipelines(rig.gpu, programs);
        D3D12DrawState state(rig.gpu, pipelines);
        D3D12Texture picture = rig.committed(16, 16);
        D3D12ShadingRates rates;
        D3D12RateState rateState;
        const float levels[2] = {4, 1};
        rates.measure(rig.gpu, state, picture, 0, 1, levels, rateState);
        EXPECT_EQ(rateState.framesMeasured, 0u) << tier;
        EXPECT_EQ(rates.rateImage().resource, nullptr) << tier;
    }
}

} // namespace
} // namespace qv::test
