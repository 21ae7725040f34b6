#include "render/d3d12/carry/d3d12_upscale_set.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/carry/d3d12_rr_passes.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace qv::test {
namespace {

using plat::gfx::D3d12Snapshot;

// The carry and side programs made on the pipeline rig, with a depth-stencil plane, a bit
// picture and a colour target to draw with.
class CarryRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        const D3D12CompileSetup setup{cache.root(), {}, nullptr};
        std::string reason;
        ASSERT_TRUE(set.makePrograms(setup, false, r.programs, log, &reason)) << reason;
        ASSERT_TRUE(side.make(setup, false, r.programs, log)) << side.failure();
        rr = {side.program(0), side.program(1), side.program(2), side.program(3)};
        fixed.raster.FillMode = D3D12_FILL_MODE_SOLID;
        fixed.raster.CullMode = D3D12_CULL_MODE_NONE;
        fixed.raster.DepthClipEnable = TRUE;
        for (auto& t : fixed.blend.RenderTarget)
            t.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;

        D3D12TextureDesc depth;
        depth.width = 64;
        depth.height = 32;
        depth.format = DXGI_FORMAT_R32G8X24_TYPELESS;
        depth.depth = true;
        depth.depthViewFormat = DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
        std::string error;
        ASSERT_TRUE(r.rig.gpu.createCommittedTexture(depth, plane, &error)) << error;
        D3D12TextureDesc bits;
        bits.width = 32;
        bits.height = 16;
        bits.format = DXGI_FORMAT_R8_UNORM;
        bits.renderTarget = true;
        bits.shaderView = true;
        ASSERT_TRUE(r.rig.gpu.createCommittedTexture(bits, bit, &error)) << error;
        bits.width = 64;
        bits.height = 32;
        bits.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
        ASSERT_TRUE(r.rig.gpu.createCommittedTexture(bits, colour, &error)) << error;
        ASSERT_TRUE(r.rig.gpu.createCommittedTexture(bits, output, &error)) << error;
    }
    std::vector<plat::gfx::WorkRecord<D3d12Snapshot>> run()
    {
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        return r.rig.softDevice().work().draws().take();
    }

    // Through the executor: a 4×4 picture carried into a target of its size by the pass
    // given (false when its draw was refused) arrives pixel for pixel.
    void expectCarriedExactly(const std::function<bool(D3D12Texture& source, D3D12Texture& target)>& carry)
    {
        std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
        std::string reason;
        ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
        plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);

        D3D12Texture source = r.rig.committed(4, 4);
        D3D12Texture target = r.rig.committed(4, 4, 1, true);
        std::vector<uint32_t> texels(16);
        for (uint32_t i = 0; i < 16; ++i)
            texels[i] = 0xFF000000u | (i * 16) << 8 | (255 - i * 16);
        r.rig.gpu.uploadTexels(source, texels.data(), 16, 0, 0, 4, 4, 4, 0);
        ASSERT_TRUE(carry(source, target)) << state.failure;
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        ASSERT_TRUE(r.rig.gpu.readPlaneRect(target, 0, 0, 4, 4, bytes, pitch));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t got = 0;
                std::memcpy(&got, &bytes[size_t(y) * pitch + x * 4], 4);
                EXPECT_EQ(got, texels[y * 4 + x]) << x << "," << y;
            }
    }

    TempFolder cache;
    PipelineRig r;
    ProgramLog log;
    UpscaleSet set;
    D3D12FixedPrograms side{{{11, "vsUpscale", "vs_5_0"},
                             {11, "psRrNoise", "ps_5_0"},
                             {11, "psRrCap", "ps_5_0"},
                             {11, "psRrGive", "ps_5_0"}}};
    RrPrograms rr;
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    FixedState fixed;
    D3D12Texture plane;
    D3D12Texture bit;
    D3D12Texture colour;
    D3D12Texture output;
};

TEST_F(CarryRig, TheCarryPassesDrawOneTriangleWithTheirTargetsAndStencil)
{
    const int32_t source[4] = {0, 0, 32, 16};
    set.raiseBit(r.rig.gpu, state, fixed, plane, D3D12_RECT{0, 0, 0, 32}, bit, source);
    EXPECT_FALSE(r.rig.gpu.listOpen()) << "an empty rectangle records nothing, not even the clear";

    set.raiseBit(r.rig.gpu, state, fixed, plane, D3D12_RECT{0, 0, 64, 32}, bit, source);
    EXPECT_EQ(state.textures[88], nullptr) << "the bit picture's slot is emptied after the draw";
    set.drawBit(r.rig.gpu, state, fixed, plane, colour, D3D12_RECT{4, 4, 60, 28});
    set.upscale(r.rig.gpu, state, fixed, bit, colour, D3D12_RECT{0, 0, 64, 32}, source, 2.0f);
    EXPECT_EQ(set.failedDraws, 0u) << state.failure;
    const auto draws = run();
    ASSERT_EQ(draws.size(), 3u);

    const D3d12Snapshot& raise = draws[0].state;
    EXPECT_TRUE(raise.renderTargets.empty());
    EXPECT_NE(raise.depthStencil, 0u);
    EXPECT_EQ(raise.stencilReference, 1u);
    EXPECT_EQ(raise.viewport[2], 64.0f) << "the viewport of the plane when there is no colour";
    const D3d12Snapshot& drawn = draws[1].state;
    EXPECT_EQ(drawn.renderTargets.size(), 1u);
    EXPECT_EQ(drawn.stencilReference, 1u);
    EXPECT_EQ(drawn.everyScissor.back(), (std::array<int32_t, 4>{4, 4, 60, 28}));
    const D3d12Snapshot& up = draws[2].state;
    EXPECT_EQ(up.renderTargets.size(), 1u);
    EXPECT_EQ(up.depthStencil, 0u);
    EXPECT_EQ(up.stencilReference, 0u);
    for (const auto& d : draws) {
        EXPECT_NE(d.state.pipelineState, nullptr);
        EXPECT_EQ(d.args.vertexCount, 3u);
    }
}

TEST_F(CarryRig, TheColourCapRemakesItsTexturesAndTakesHistoryOnlyWhenTheMotionCoversTheRectangle)
{
    D3D12RrPasses passes;
    const int32_t rect[4] = {0, 0, 64, 32};
    const RrScaleSetting follow;
    ASSERT_TRUE(passes.capColourForRr(r.rig.gpu, state, fixed, rr, colour, rect, 4.0f, true, nullptr, follow, 2.0f))
        << state.failure;
    EXPECT_EQ(passes.capped.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(passes.over[1].format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(passes.currentOver, 1u);
    EXPECT_TRUE(passes.overValid);
    EXPECT_FLOAT_EQ(passes.scale, 2.0f) << "no history yet: the exposure";

    D3D12Texture smallMotion = r.rig.committed(32, 32, 1, true);
    ASSERT_TRUE(
        passes.capColourForRr(r.rig.gpu, state, fixed, rr, colour, rect, 4.0f, true, &smallMotion, follow, 20.0f));
    EXPECT_EQ(passes.currentOver, 0u) << "the over buffers alternate";
    EXPECT_FLOAT_EQ(passes.scale, 2.0f) << "within the band the scale does not move";
    const auto draws = run();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].state.renderTargets.size(), 2u) << "the capped colour and the current over buffer";

    D3D12Texture display = r.rig.committed(64, 32, 1, true);
    ID3D12Resource* before = passes.capped.resource.Get();
    ASSERT_TRUE(passes.capColourForRr(r.rig.gpu, state, fixed, rr, display, rect, 4.0f, true, nullptr, follow, 1.0f));
    EXPECT_NE(passes.capped.resource.Get(), before) << "a new format remakes the three textures";
    EXPECT_EQ(passes.capped.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_FALSE(
        passes.capColourForRr(r.rig.gpu, state, fixed, RrPrograms{}, display, rect, 4.0f, true, nullptr, follow, 1.0f));
}

TEST(D3D12RrPassesTest, TheScaleFollowsTheExposureAtMostTwoPercentAFrame)
{
    const RrScaleSetting follow;
    const RrScaleSetting off{RrScaleSetting::off, 0.0f};
    const RrScaleSetting fixed{RrScaleSetting::fixed, 3.0f};
    EXPECT_EQ(D3D12RrPasses::nextScale(off, 2.0f, true, 1.0f), 0.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(fixed, 100.0f, true, 1.0f), 3.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(follow, 0.0f, true, 1.0f), 0.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(follow, std::numeric_limits<float>::infinity(), true, 1.0f), 0.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(follow, 2.0f, false, 1.0f), 2.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(follow, 2.0f, true, 0.0f), 2.0f);
    EXPECT_EQ(D3D12RrPasses::nextScale(follow, 2.0f, true, 20.0f), 20.0f) << "inside the band";
    EXPECT_FLOAT_EQ(D3D12RrPasses::nextScale(follow, 1.0f, true, 20.0f), 20.0f / 1.02f);
    EXPECT_FLOAT_EQ(D3D12RrPasses::nextScale(follow, 1.0f, true, 16.1f), 16.0f);
    EXPECT_FLOAT_EQ(D3D12RrPasses::nextScale(follow, 32.0f, true, 1.0f), 1.02f);

    // An exposure jump of 64 times comes back inside the band in log(4)/log(1.02) frames.
    float s = 1.0f;
    int frames = 0;
    while (s > 16.0f / 64.0f * 1.0001f && frames < 1000) {
        s = D3D12RrPasses::nextScale(follow, 1.0f / 64.0f, true, s);
        ++frames;
    }
    EXPECT_EQ(frames, int(std::ceil(std::log(4.0) / std::log(1.02))));
}

TEST_F(CarryRig, TheGivePassKeepsItsRecentCeilingsAndCopiesWithoutItsPrograms)
{
    D3D12RrPasses passes;
    passes.recentCeilings = {2.0f, 0.0f, 5.0f};
    EXPECT_EQ(passes.leastCeiling(3.0f), 2.0f);
    passes.recentCeilings = {};
    passes.scale = 2.0f;
    const D3D12_RECT whole{0, 0, 64, 32};
    passes.drawRrGive(r.rig.gpu, state, fixed, rr, colour, whole, whole, output, 3.0f, &bit);
    passes.drawRrGive(r.rig.gpu, state, fixed, rr, colour, whole, whole, output, 0.0f, nullptr);
    EXPECT_EQ(passes.givesWithCeiling, 1u);
    EXPECT_EQ(passes.givesWithShade, 1u);
    EXPECT_EQ(passes.recentCeilings[0], 3.0f);
    EXPECT_EQ(passes.ceilingCount, 1u);
    passes.drawRrNoise(r.rig.gpu, state, fixed, rr, colour, whole, 0.1f, 7);
    EXPECT_EQ(passes.noisePasses, 1u);
    EXPECT_EQ(run().size(), 3u);

    passes.drawRrGive(r.rig.gpu, state, fixed, RrPrograms{}, colour, whole, whole, output, 3.0f, nullptr);
    EXPECT_EQ(passes.givesWithCeiling, 1u) << "without its programs the give pass is a plain copy";
    EXPECT_TRUE(run().empty());
}

TEST_F(CarryRig, BetweenPicturesOfEqualSizeEachPixelLoadsItsOwnSourcePixel)
{
    expectCarriedExactly([&](D3D12Texture& source, D3D12Texture& target) {
        const int32_t whole[4] = {0, 0, 4, 4};
        set.upscale(r.rig.gpu, state, fixed, source, target, D3D12_RECT{0, 0, 4, 4}, whole, 0.0f);
        return set.failedDraws == 0;
    });
}

TEST_F(CarryRig, TheNoisePassMultipliesTheColourByAtMostItsAmountAndKeepsAlpha)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);

    D3D12RrPasses passes;
    D3D12Texture target = r.rig.committed(16, 16, 1, true);
    const auto noisy = [&](uint32_t seed) {
        const float grey[4] = {0.5f, 0.5f, 0.5f, 0.25f};
        clearColourTarget(r.rig.gpu, target, grey);
        passes.drawRrNoise(r.rig.gpu, state, fixed, rr, target, D3D12_RECT{0, 0, 16, 16}, 0.1f, seed);
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(r.rig.gpu.readPlaneRect(target, 0, 0, 16, 16, bytes, pitch));
        std::vector<uint8_t> pixels;
        for (uint32_t y = 0; y < 16; ++y)
            pixels.insert(pixels.end(), bytes.begin() + y * pitch, bytes.begin() + y * pitch + 64);
        return pixels;
    };
    const std::vector<uint8_t> first = noisy(7);
    ASSERT_EQ(first.size(), 16u * 16 * 4);
    bool varied = false;
    for (size_t i = 0; i < first.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_GE(first[i + c], 114) << i;
            EXPECT_LE(first[i + c], 142) << i;
        }
        EXPECT_EQ(first[i + 3], 64) << "alpha is left as it was";
        varied = varied || first[i] != first[0];
    }
    EXPECT_TRUE(varied);
    EXPECT_EQ(noisy(7), first) << "the same seed gives the same pattern";
    EXPECT_NE(noisy(8), first);
    EXPECT_EQ(passes.noisePasses, 3u);
}

TEST_F(CarryRig, TheGivePassPlacesTheOutputAtTheTargetRectangle)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);

    D3D12RrPasses passes;
    D3D12Texture source = r.rig.committed(4, 4);
    D3D12Texture target = r.rig.committed(8, 8, 1, true);
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] = 0xFF000000u | (i * 16) << 8 | (255 - i * 16);
    r.rig.gpu.uploadTexels(source, texels.data(), 16, 0, 0, 4, 4, 4, 0);
    // The over buffers exist once the cap was asked, and hold no light; an unlit shade of
    // zeros weighs nothing. The executor reads every slot the program declares, so both
    // are bound (with no ceiling the pass leaves the over buffer out).
    const int32_t whole[4] = {0, 0, 4, 4};
    (void)passes.capColourForRr(r.rig.gpu, state, fixed, rr, source, whole, 1.0f, false, nullptr, RrScaleSetting{},
                                0.0f);
    const float none[4] = {0, 0, 0, 0};
    clearColourTarget(r.rig.gpu, passes.over[passes.currentOver], none);
    D3D12Texture shade = r.rig.committed(4, 4, 1, true);
    clearColourTarget(r.rig.gpu, shade, none);
    const float black[4] = {0, 0, 0, 1};
    clearColourTarget(r.rig.gpu, target, black);
    passes.drawRrGive(r.rig.gpu, state, fixed, rr, target, D3D12_RECT{2, 2, 6, 6}, D3D12_RECT{0, 0, 4, 4}, source,
                      1000.0f, &shade);
    r.rig.gpu.submit(false);
    r.rig.gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(r.rig.gpu.readPlaneRect(target, 0, 0, 8, 8, bytes, pitch));
    const auto at = [&](uint32_t x, uint32_t y) {
        uint32_t got = 0;
        std::memcpy(&got, &bytes[size_t(y) * pitch + x * 4], 4);
        return got;
    };
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(at(x + 2, y + 2), texels[y * 4 + x]) << x << "," << y;
    EXPECT_EQ(at(1, 1), 0xFF000000u) << "outside the target rectangle nothing is drawn";
    EXPECT_EQ(passes.givesWithCeiling, 1u);
    EXPECT_EQ(passes.givesWithShade, 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(CarryRig, OneCarryOfATextureDrawsOverTheWholeTargetAndCountsARefusal)
{
    WorldCarry carry;
    carry.carryTexture(r.rig.gpu, state, set, fixed, bit, colour, 3, 5, 0.5f);
    EXPECT_EQ(carry.drawsRefused, 0u) << state.failure;
    EXPECT_EQ(state.textures[84], nullptr) << "t84 is emptied after the draw";
    const auto draws = run();
    ASSERT_EQ(draws.size(), 1u);
    const D3d12Snapshot& drawn = draws[0].state;
    EXPECT_EQ(drawn.renderTargets.size(), 1u);
    EXPECT_EQ(drawn.depthStencil, 0u);
    EXPECT_EQ(drawn.stencilReference, 0u);
    EXPECT_EQ(drawn.viewport[2], 64.0f);
    EXPECT_EQ(drawn.everyScissor.back(), (std::array<int32_t, 4>{0, 0, 64, 32}));
    EXPECT_EQ(draws[0].args.vertexCount, 3u);

    UpscaleSet unmade; // without its programs the draw cannot be committed
    D3D12DrawState fresh{r.rig.gpu, r.pipelines};
    carry.carryTexture(r.rig.gpu, fresh, unmade, fixed, bit, colour, 0, 0, 0.0f);
    EXPECT_EQ(carry.drawsRefused, 1u);
    EXPECT_EQ(unmade.failedDraws, 0u) << "counted by the carry, not the set";
}

TEST_F(CarryRig, ACarryBetweenEqualSizesLeavesEveryPixelAsItWas)
{
    WorldCarry carry;
    expectCarriedExactly([&](D3D12Texture& source, D3D12Texture& target) {
        carry.carryTexture(r.rig.gpu, state, set, fixed, source, target, 0, 0, 0.0f);
        return carry.drawsRefused == 0;
    });
}

} // namespace
} // namespace qv::test
