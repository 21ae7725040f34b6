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

// The console and modern modes take a quarter of the cores, the advanced mode half; two at the
// least either way, and a small machine is left to the driver.
TEST(VulkanRasterThreadsTest, AQuarterOfTheCoresOrHalfForTheAdvancedModeAndTwoAtTheLeast)
{
    struct Case {
        uint32_t cores;
        uint32_t modern;
        uint32_t advanced;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 0}, Case{3, 2, 2}, Case{4, 2, 2}, Case{5, 2, 3}, Case{8, 2, 4},
                          Case{9, 3, 5}, Case{15, 4, 8}, Case{16, 4, 8}, Case{64, 16, 32}}) {
        EXPECT_EQ(softwareRasterThreads(c.cores, false), c.modern) << c.cores << " cores";
        EXPECT_EQ(softwareRasterThreads(c.cores, true), c.advanced) << c.cores << " cores, the advanced mode";
    }
}

// With none named, the program's choice is named in the environment, where lavapipe reads
// it, and a device opened with what the program named says so and why; a count the
// environment names already is kept and told as the environment's, also where it equals the
// count the program would have named for another mode.
TEST(VulkanRasterThreadsTest, TheChoiceIsNamedWhereNoneIsAndACountNamedIsKept)
{
    const uint32_t cores = std::thread::hardware_concurrency();
    if (softwareRasterThreads(cores, true) == softwareRasterThreads(cores, false))
        GTEST_SKIP() << "a machine of four cores or fewer names one count in every mode, or none";
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before ? before : "";
    unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(softwareRasterThreadsText({}), "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")");
    const std::string ofCores = " of the machine's " + std::to_string(cores) + " cores";
    struct Case {
        bool advanced;
        std::string text;
    };
    const Case cases[] = {
        {false, "lavapipe rasterises on " + std::to_string(softwareRasterThreads(cores, false)) +
                    " threads, a quarter" + ofCores +
                    ", as the program starts in the console or modern mode: each of a picture's passes waits for "
                    "the last of its threads"},
        {true, "lavapipe rasterises on " + std::to_string(softwareRasterThreads(cores, true)) + " threads, half" +
                   ofCores +
                   ", as the program starts in the advanced mode, whose passes' pixel work outweighs the wait for "
                   "the last of their threads"},
    };
    for (const Case& c : cases) {
        unsetenv("LP_NUM_THREADS");
        const SoftwareRasterThreads named = nameSoftwareRasterThreads(c.advanced);
        const char* inEnvironment = std::getenv("LP_NUM_THREADS");
        ASSERT_NE(inEnvironment, nullptr);
        EXPECT_EQ(std::string(inEnvironment), std::to_string(softwareRasterThreads(cores, c.advanced)));
        EXPECT_EQ(named.named, softwareRasterThreads(cores, c.advanced));
        EXPECT_EQ(named.advancedMode, c.advanced);
        std::unique_ptr<VulkanDevice> device;
        std::string reason;
        ASSERT_TRUE(VulkanDevice::open(device, reason, named)) << reason;
        EXPECT_EQ(device->rasterThreads(), c.text);
        // Once named, another mode's choice leaves the count as it is and names nothing.
        EXPECT_EQ(nameSoftwareRasterThreads(!c.advanced).named, 0u);
        EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::string(inEnvironment));
        EXPECT_EQ(softwareRasterThreadsText(named), c.text);
    }
    // A user's own count, one the program would name for a mode or none: the program names
    // nothing, whichever mode it starts in, and the text says whose the count is.
    const std::string quarter = std::to_string(softwareRasterThreads(cores, false));
    const std::string half = std::to_string(softwareRasterThreads(cores, true));
    const std::string past = std::to_string(softwareRasterThreads(cores, true) + 1);
    for (const std::string& given : {quarter, half, past})
        for (const bool advanced : {true, false}) {
            setenv("LP_NUM_THREADS", given.c_str(), 1);
            const SoftwareRasterThreads named = nameSoftwareRasterThreads(advanced);
            EXPECT_EQ(named.named, 0u) << given << (advanced ? " advanced" : " modern");
            EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), given);
            EXPECT_EQ(softwareRasterThreadsText(named),
                      "lavapipe rasterises on the threads LP_NUM_THREADS names (" + given + ")")
                << (advanced ? "advanced" : "modern");
        }
    if (kept.empty())
        unsetenv("LP_NUM_THREADS");
    else
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
}

} // namespace qv::plat::gfx
