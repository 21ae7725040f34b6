// What the Vulkan device leaves unused of its own because it fails there, and says so, and
// how many threads the software driver is asked to rasterise on.
#include "platform/gfx/vk/vulkan_device.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <cstdlib>
#include <thread>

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

TEST(VulkanRasterThreadsTest, AQuarterOfTheCoresAndTwoAtTheLeastLeavingSmallMachinesToTheDriver)
{
    struct Case {
        uint32_t cores;
        uint32_t threads;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 2}, Case{8, 2}, Case{9, 3}, Case{15, 4}, Case{64, 16}})
        EXPECT_EQ(softwareRasterThreads(c.cores), c.threads) << c.cores << " cores";
}

// With none named, the program's choice is named in the environment, where lavapipe reads
// it, and a device says so; a count named already is kept, and said to be the environment's.
TEST(VulkanRasterThreadsTest, TheChoiceIsNamedWhereNoneIsAndACountNamedIsKept)
{
    const uint32_t cores = std::thread::hardware_concurrency();
    const uint32_t chosen = softwareRasterThreads(cores);
    if (chosen == 0)
        GTEST_SKIP() << "a machine of two cores or fewer is left to the driver";
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before ? before : "";
    unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(softwareRasterThreadsText(), "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")");
    nameSoftwareRasterThreads();
    const char* named = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(std::string(named), std::to_string(chosen));
    std::unique_ptr<VulkanDevice> device;
    std::string reason;
    ASSERT_TRUE(VulkanDevice::open(device, reason)) << reason;
    EXPECT_EQ(device->rasterThreads(), "lavapipe rasterises on " + std::to_string(chosen) +
                                           " threads, a quarter of the machine's " + std::to_string(cores) +
                                           " cores: each of a picture's passes waits for the last of its threads");
    setenv("LP_NUM_THREADS", "7", 1);
    nameSoftwareRasterThreads();
    EXPECT_EQ(softwareRasterThreadsText(), "lavapipe rasterises on the threads LP_NUM_THREADS names (7)");
    if (kept.empty())
        unsetenv("LP_NUM_THREADS");
    else
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
}

} // namespace qv::plat::gfx
