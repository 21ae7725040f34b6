#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/device/d3d12_readbacks.h"

#include "render/d3d12/frame/d3d12_picture_targets.h"
#include "render/d3d12/frame/d3d12_planes.h"

#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12PictureTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        planes.releaseSized = [this] { targets.planesRemade(); };
    }

    void makePlanes(uint32_t msaa)
    {
        RendererOptions options;
        options.msaa = msaa;
        planes.setOptions(options);
        std::string error;
        ASSERT_TRUE(planes.createPlanes(&error)) << error;
    }

    D3D12GpuRig rig{false};
    D3D12Planes planes{rig.gpu};
    D3D12PictureTargets targets{rig.gpu, planes};
};

TEST_F(D3D12PictureTargetsTest, WithoutMsaaTheSetIsItsDepthAndTheLinearFlagServesLaterAsks)
{
    makePlanes(1);
    targets.set.error = "earlier";
    EXPECT_FALSE(targets.ensurePictureTargets(0, 240, false));
    EXPECT_EQ(targets.set.error, "earlier") << "a zero size keeps the last error";

    ASSERT_TRUE(targets.ensurePictureTargets(640, 480, true));
    EXPECT_EQ(targets.set.error, "");
    EXPECT_FALSE(targets.set.colour.resource);
    EXPECT_FALSE(targets.set.layer.resource);
    EXPECT_FALSE(targets.set.linearColour.resource) << "the linear colour needs MSAA as well";
    ASSERT_TRUE(targets.set.depth.resource);
    EXPECT_EQ(targets.set.depth.format, DXGI_FORMAT_R32G8X24_TYPELESS);
    EXPECT_EQ(targets.set.depth.depthViewFormat, planes.depthViewFormat());
    EXPECT_NE(targets.set.depth.shaderViewSlot, 0u);
    ID3D12Resource* depth = targets.set.depth.resource.Get();

    // A linear set also serves the ask without the flag; the opposite order makes it again.
    ASSERT_TRUE(targets.ensurePictureTargets(640, 480, false));
    EXPECT_EQ(targets.set.depth.resource.Get(), depth);
    ASSERT_TRUE(targets.ensurePictureTargets(320, 240, false));
    depth = targets.set.depth.resource.Get();
    ASSERT_TRUE(targets.ensurePictureTargets(320, 240, true));
    EXPECT_NE(targets.set.depth.resource.Get(), depth);

    // Both slots take the picture directly, with a linear depth since the depth is readable.
    ASSERT_TRUE(targets.ensurePictureSlot(0, 320, 240, false));
    const D3D12PictureSlot& slot = targets.slots[0];
    EXPECT_EQ(slot.colour.format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(slot.layer.format, DXGI_FORMAT_R8_UNORM);
    EXPECT_FALSE(slot.linearColour.resource);
    EXPECT_EQ(slot.linearDepth.format, DXGI_FORMAT_R32_FLOAT);
    EXPECT_NE(slot.colour.shaderViewSlot, 0u);
    EXPECT_NE(slot.colour.targetViewSlot, 0u);
}

TEST_F(D3D12PictureTargetsTest, WithMsaaTheSetIsMultiSampledAndAChangeOfCountRemakesTheSlots)
{
    makePlanes(4);
    ASSERT_TRUE(targets.ensurePictureTargets(320, 240, true));
    for (const D3D12Texture* t :
         {&targets.set.linearColour, &targets.set.layer, &targets.set.colour, &targets.set.depth}) {
        ASSERT_TRUE(t->resource);
        EXPECT_EQ(t->samples, 4u);
    }
    EXPECT_EQ(targets.set.linearColour.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    ASSERT_TRUE(targets.ensurePictureSlot(1, 320, 240, true));
    EXPECT_EQ(targets.slots[1].colour.samples, 1u);
    EXPECT_EQ(targets.slots[1].samples, 4u) << "the slot records the main targets' count";
    ASSERT_TRUE(targets.slots[1].linearColour.resource);
    ID3D12Resource* colour = targets.slots[1].colour.resource.Get();
    ASSERT_TRUE(targets.ensurePictureSlot(1, 320, 240, false));
    EXPECT_EQ(targets.slots[1].colour.resource.Get(), colour);

    makePlanes(2);
    ASSERT_TRUE(targets.ensurePictureSlot(1, 320, 240, false));
    EXPECT_NE(targets.slots[1].colour.resource.Get(), colour) << "a new MSAA count makes the slot again";
    EXPECT_EQ(targets.slots[1].samples, 2u);
}

TEST_F(D3D12PictureTargetsTest, RefusalsLeaveNothingAndSayWhy)
{
    makePlanes(4);
    rig.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(targets.ensurePictureTargets(320, 240, false));
    EXPECT_EQ(targets.set.error.rfind("the device would not give us the picture's targets: refused by", 0), 0u)
        << targets.set.error;
    for (const D3D12Texture* t :
         {&targets.set.linearColour, &targets.set.layer, &targets.set.colour, &targets.set.depth})
        EXPECT_FALSE(t->resource);
    EXPECT_FALSE(targets.ensurePictureSlot(0, 320, 240, true));
    EXPECT_EQ(targets.set.error.rfind("the device would not give us a slot for the picture: refused by", 0), 0u)
        << targets.set.error;
    EXPECT_FALSE(targets.slots[0].linearColour.resource);
    EXPECT_FALSE(targets.slots[0].colour.resource);
    rig.gpu.setRefusalThreshold(0);
    EXPECT_TRUE(targets.ensurePictureTargets(320, 240, false));
    EXPECT_EQ(targets.set.error, "");
}

TEST_F(D3D12PictureTargetsTest, LinearDepthsFollowTheirSizeAndAFrameRefusalHoldsUntilThePlanesAreRemade)
{
    makePlanes(1);
    ASSERT_TRUE(targets.ensurePictureTargets(320, 240, false));
    ASSERT_TRUE(targets.ensurePictureSlot(0, 320, 240, false));
    targets.kept.records = {{1, 1}, {2, 2}, {3, 1}};
    const uint64_t generation = targets.linearDepthGeneration;
    EXPECT_EQ(targets.slotLinearDepth(0, 320, 240), &targets.slots[0].linearDepth);
    EXPECT_EQ(targets.linearDepthGeneration, generation) << "the same size keeps it";
    D3D12Texture* resized = targets.slotLinearDepth(0, 160, 120);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->width, 160u);
    EXPECT_EQ(targets.linearDepthGeneration, generation + 1);
    ASSERT_EQ(targets.kept.records.size(), 1u) << "the records of picture 1 go";
    EXPECT_EQ(targets.kept.records[0].frame, 2u);
    EXPECT_EQ(targets.slotLinearDepth(1, 320, 240), nullptr) << "slot 1 was never made";

    rig.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(targets.ensureLinearDepth(64, 64));
    rig.gpu.setRefusalThreshold(0);
    EXPECT_FALSE(targets.ensureLinearDepth(64, 64)) << "a refusal is not asked again";
    EXPECT_FALSE(targets.ensureLinearDepth(128, 64));
    makePlanes(1); // the planes made again let it be asked once more
    ASSERT_TRUE(targets.ensureLinearDepth(64, 64));
    EXPECT_TRUE(targets.ensureLinearDepth(64, 64));
    targets.kept.records = {{4, 2}};
    const uint64_t before = targets.linearDepthGeneration;
    ASSERT_TRUE(targets.ensureLinearDepth(32, 32));
    EXPECT_EQ(targets.frameLinearDepth.width, 32u);
    EXPECT_EQ(targets.linearDepthGeneration, before + 1);
    EXPECT_TRUE(targets.kept.records.empty());
}

TEST_F(D3D12PictureTargetsTest, ACopyMakesTheOtherSlotLikeTheFirstAndCarriesTheLinearFlag)
{
    makePlanes(1);
    ASSERT_TRUE(targets.ensurePictureTargets(64, 32, false));
    EXPECT_FALSE(targets.copyTarget(0, 1)) << "slot 0 holds nothing yet";
    ASSERT_TRUE(targets.ensurePictureSlot(0, 64, 32, true));
    targets.slots[0].flag = true;
    const float red[4] = {1, 0, 0, 1};
    const float light[4] = {0.25f, 0.5f, 2.0f, 1};
    targets.clearTarget(targets.slots[0].colour, red);
    targets.clearTarget(targets.slots[0].linearColour, light);
    ASSERT_TRUE(targets.copyTarget(0, 1));
    EXPECT_EQ(targets.slots[1].width, 64u);
    EXPECT_TRUE(targets.slots[1].flag);
    ASSERT_TRUE(targets.slots[1].linearColour.resource);
    rig.gpu.submit(false);
    rig.gpu.finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(rig.gpu.readPlaneRect(targets.slots[1].colour, 0, 0, 64, 32, bytes, pitch));
    EXPECT_EQ(bytes[0], 0u);   // blue
    EXPECT_EQ(bytes[2], 255u); // red
    EXPECT_EQ(bytes[3], 255u);
    // The light itself goes with it, as half floats: 0.25, 0.5, 2 and 1.
    std::vector<uint8_t> halves;
    uint32_t width = 0, rows = 0;
    std::string failure;
    ASSERT_TRUE(readSubresource(rig.gpu, targets.slots[1].linearColour, 0, 8, halves, width, rows, failure)) << failure;
    ASSERT_EQ(halves.size(), size_t(64) * 32 * 8);
    const std::vector<uint8_t> texel{0x00, 0x34, 0x00, 0x38, 0x00, 0x40, 0x00, 0x3C};
    EXPECT_EQ(std::vector<uint8_t>(halves.end() - 8, halves.end()), texel);

    // A picture its slot holds in display colour leaves the copy's flag clear, whatever
    // linear colour the copy had.
    targets.slots[0].flag = false;
    ASSERT_TRUE(targets.copyTarget(0, 1));
    EXPECT_FALSE(targets.slots[1].flag);
}

} // namespace
} // namespace qv::test
