// Which blends take the pixel program's second colour, and a pipeline blending so that the
// Vulkan device cannot draw refused with the sentence that says why.
#include "platform/gfx/vk/vulkan_pipelines.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

// States drawing into `targets` R8G8B8A8 targets, the first blended as given.
VulkanGraphicsStates blended(const D3d11TargetBlend& first, uint32_t targets = 1)
{
    VulkanGraphicsStates states;
    states.blend.targets[0] = first;
    for (uint32_t i = 0; i < targets; ++i)
        states.targets.colour[i] = VK_FORMAT_R8G8B8A8_UNORM;
    return states;
}

} // namespace

TEST(VulkanPipelinesTest, ABlendTakesTheSecondColourWhenATargetItDrawsIntoBlendsWithIt)
{
    using B = D3d11Blend;
    constexpr auto add = D3d11BlendOp::Add;
    EXPECT_TRUE(blendsSecondColour(blended({true, B::One, B::Src1Color, add, B::Zero, B::One, add, 0xF})));
    EXPECT_TRUE(blendsSecondColour(blended({true, B::InvSrc1Color, B::One, add, B::One, B::Zero, add, 0xF})));
    EXPECT_TRUE(blendsSecondColour(blended({true, B::One, B::Zero, add, B::Src1Alpha, B::Zero, add, 0xF})));
    EXPECT_TRUE(blendsSecondColour(blended({true, B::One, B::Zero, add, B::One, B::InvSrc1Alpha, add, 0xF})));
    // Blending off, no such factor, or no target to blend into.
    EXPECT_FALSE(blendsSecondColour(blended({false, B::One, B::Src1Color, add, B::Zero, B::One, add, 0xF})));
    EXPECT_FALSE(blendsSecondColour(blended({true, B::SrcAlpha, B::InvSrcAlpha, add, B::One, B::Zero, add, 0xF})));
    EXPECT_FALSE(blendsSecondColour(blended({true, B::One, B::Src1Color, add, B::Zero, B::One, add, 0xF}, 0)));
    // With independent blending, the second target's own blend counts while it is drawn into.
    VulkanGraphicsStates second = blended({}, 2);
    second.blend.independentBlend = true;
    second.blend.targets[1] = {true, B::One, B::Src1Color, add, B::Zero, B::One, add, 0xF};
    EXPECT_TRUE(blendsSecondColour(second));
    second.targets.colour[1] = VK_FORMAT_UNDEFINED;
    EXPECT_FALSE(blendsSecondColour(second));
}

TEST(VulkanPipelinesTest, ASecondColourBlendTheDeviceCannotDrawIsRefusedWithTheReason)
{
    std::unique_ptr<VulkanDevice> device;
    std::string reason;
    ASSERT_TRUE(VulkanDevice::open(device, reason)) << reason;
    // Blended with the second colour into one target more than the device blends so into.
    const uint32_t most = device->features().dualSrcBlend ? device->limits().maxFragmentDualSrcAttachments : 0;
    if (most + 1 > kTargetSlots)
        GTEST_SKIP() << "the device blends so into every target";
    const VulkanGraphicsStates states = blended({true, D3d11Blend::One, D3d11Blend::Src1Color, D3d11BlendOp::Add,
                                                 D3d11Blend::Zero, D3d11Blend::One, D3d11BlendOp::Add, 0xF},
                                                most + 1);
    ShaderProgram vertex;
    vertex.entryPoint = "vsQuad";
    VkPipeline pipeline = VK_NULL_HANDLE;
    EXPECT_FALSE(makeGraphicsPipeline(*device, states, {}, vertex, VK_NULL_HANDLE, pipeline, reason));
    EXPECT_EQ(pipeline, VK_NULL_HANDLE);
    if (device->features().dualSrcBlend)
        EXPECT_EQ(reason, "a blend with the pixel program's second colour draws into " + std::to_string(most + 1) +
                              " targets, and the Vulkan device " + device->name() + " blends so into at most " +
                              std::to_string(most));
    else
        EXPECT_EQ(reason, "the Vulkan device " + device->name() +
                              " has no dual-source blending, so a blend with the pixel program's second colour is "
                              "not drawn");
}

} // namespace qv::plat::gfx
