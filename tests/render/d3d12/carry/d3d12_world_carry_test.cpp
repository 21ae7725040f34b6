#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/carry/d3d12_world_carry.h"

namespace qv::test {
namespace {

constexpr DXGI_FORMAT kTypeless = DXGI_FORMAT_R32G8X24_TYPELESS;
constexpr DXGI_FORMAT kDepthView = DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
constexpr DXGI_FORMAT kDepthRead = DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;

TEST(WorldCarryTest, TheSetIsMadeToTheAskAndMadeAgainOnlyWhenItChanges)
{
    D3D12GpuRig rig(false);
    WorldCarry carry;
    std::string error;
    ASSERT_TRUE(carry.ensureTargets(rig.gpu, 160, 120, 1, DXGI_FORMAT_B8G8R8A8_UNORM, kTypeless, kDepthView, kDepthRead,
                                    &error))
        << error;
    EXPECT_FALSE(carry.msaaColour.resource) << "one sample has no multi-sampled colour";
    EXPECT_EQ(carry.layer.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(carry.worldBit.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_EQ(carry.depth.depthViewFormat, kDepthView);
    ID3D12Resource* colour = carry.colour.resource.Get();
    ASSERT_TRUE(carry.ensureTargets(rig.gpu, 160, 120, 0, DXGI_FORMAT_B8G8R8A8_UNORM, kTypeless, kDepthView, kDepthRead,
                                    &error));
    EXPECT_EQ(carry.colour.resource.Get(), colour) << "a count of 0 is one sample";

    ASSERT_TRUE(carry.ensureTargets(rig.gpu, 160, 120, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, kTypeless, kDepthView,
                                    kDepthRead, &error));
    EXPECT_EQ(carry.colour.samples, 1u);
    EXPECT_EQ(carry.msaaColour.samples, 4u);
    EXPECT_EQ(carry.layer.samples, 4u);
    EXPECT_EQ(carry.depth.samples, 4u);
    EXPECT_EQ(carry.colourFormat, DXGI_FORMAT_R16G16B16A16_FLOAT);

    // The set is cleared when made: the colour to opaque black.
    rig.gpu.submit(false);
    rig.gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(
        carry.ensureTargets(rig.gpu, 8, 8, 1, DXGI_FORMAT_B8G8R8A8_UNORM, kTypeless, kDepthView, kDepthRead, &error));
    ASSERT_TRUE(rig.gpu.readPlaneRect(carry.colour, 0, 0, 8, 8, bytes, pitch));
    EXPECT_EQ(bytes[3], 255u);
    EXPECT_EQ(bytes[0], 0u);

    carry.releaseTargets();
    EXPECT_FALSE(carry.colour.resource);
    EXPECT_EQ(carry.width, 0u);
    EXPECT_EQ(carry.colourFormat, DXGI_FORMAT_UNKNOWN);
}

TEST(WorldCarryTest, TheSetsBytesCountEveryTargetAsMade)
{
    D3D12GpuRig rig(false);
    struct Case {
        uint32_t samples;
        DXGI_FORMAT colour;
        uint64_t perPixel;
    } cases[] = {
        {1, DXGI_FORMAT_B8G8R8A8_UNORM, 14},     // layer, bit, depth 10; colour 4
        {1, DXGI_FORMAT_R16G16B16A16_FLOAT, 18}, // colour in half floats
        {4, DXGI_FORMAT_B8G8R8A8_UNORM, 60},     // 40 + 4 + the multi-sampled colour's 16
        {4, DXGI_FORMAT_R16G16B16A16_FLOAT, 80}, // 40 + 8 + 32
    };
    for (const Case& c : cases) {
        WorldCarry carry;
        std::string error;
        ASSERT_TRUE(
            carry.ensureTargets(rig.gpu, 160, 120, c.samples, c.colour, kTypeless, kDepthView, kDepthRead, &error))
            << error;
        EXPECT_EQ(worldTargetBytes(carry), 160u * 120u * c.perPixel) << c.samples << " samples, format " << c.colour;
        carry.releaseTargets();
        EXPECT_EQ(worldTargetBytes(carry), 0u) << "a released set holds nothing";
    }
}

TEST(WorldCarryTest, ARefusalLeavesNoSetAndNamesItsSize)
{
    D3D12GpuRig rig(false);
    WorldCarry carry;
    rig.gpu.setRefusalThreshold(1);
    std::string error;
    EXPECT_FALSE(carry.ensureTargets(rig.gpu, 640, 480, 2, DXGI_FORMAT_B8G8R8A8_UNORM, kTypeless, kDepthView,
                                     kDepthRead, &error));
    EXPECT_EQ(error.rfind("the world's set at 640x480 was refused: refused by", 0), 0u) << error;
    EXPECT_FALSE(carry.colour.resource);
    EXPECT_EQ(carry.samples, 1u);
}

TEST(WorldCarryTest, TheUpscaleBlockHoldsBothSizesAndTheClamp)
{
    D3D12Texture source;
    source.width = 320;
    source.height = 240;
    D3D12Texture destination;
    destination.width = 640;
    destination.height = 480;
    const int32_t rect[4] = {10, 20, 300, 20};
    const UpscaleBlock block = upscaleBlock(source, destination, rect);
    EXPECT_EQ(block.source, (std::array<float, 4>{320, 240, 1.0f / 320, 1.0f / 240}));
    EXPECT_EQ(block.destination, (std::array<float, 4>{640, 480, 1.0f / 640, 1.0f / 480}));
    EXPECT_EQ(block.mode, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(block.clamp, (std::array<float, 4>{10, 20, 299, 20})) << "an empty side keeps its start";
}

} // namespace
} // namespace qv::test
