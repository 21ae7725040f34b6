// What the Vulkan device leaves unused of its own because it fails there, and says so.
#include "platform/gfx/vk/vulkan_device.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {

TEST(VulkanDeviceTest, LlvmpipeFiltersAnisotropicSamplersTrilinearlyAndSaysWhy)
{
    std::unique_ptr<VulkanDevice> device;
    std::string reason;
    ASSERT_TRUE(VulkanDevice::open(device, reason)) << reason;
    if (device->name().rfind("llvmpipe", 0) != 0) {
        EXPECT_EQ(device->heldBack(), "");
        GTEST_SKIP() << "not llvmpipe: " << device->name();
    }
    EXPECT_FALSE(device->features().samplerAnisotropy);
    EXPECT_EQ(device->heldBack(), "anisotropic filtering is off: llvmpipe's anisotropic sampling runs without end on a "
                                  "triangle that reaches the eye, so anisotropic samplers filter trilinearly");
}

} // namespace qv::plat::gfx
