#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace qv::plat::gfx {

namespace {

constexpr const char* kThreadsName = "LP_NUM_THREADS";

} // namespace

uint32_t softwareRasterThreads(uint32_t cores, bool advancedMode)
{
    if (cores <= 2)
        return 0;
    const uint32_t share = advancedMode ? (cores + 1) / 2 : (cores + 3) / 4;
    return std::max<uint32_t>(2, share);
}

void nameSoftwareRasterThreads(bool advancedMode)
{
    const uint32_t threads = softwareRasterThreads(std::thread::hardware_concurrency(), advancedMode);
    if (threads > 0)
        setenv(kThreadsName, std::to_string(threads).c_str(), 0);
}

std::string softwareRasterThreadsText()
{
    const uint32_t cores = std::thread::hardware_concurrency();
    const std::string quarter = std::to_string(softwareRasterThreads(cores, false));
    const std::string half = std::to_string(softwareRasterThreads(cores, true));
    const char* given = std::getenv(kThreadsName);
    if (!given)
        return "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")";
    const std::string ofCores = " of the machine's " + std::to_string(cores) + " cores";
    if (given == quarter && given == half)
        return "lavapipe rasterises on " + quarter +
               " threads, the fewest the program names, in every mode on the "
               "machine's " +
               std::to_string(cores) + " cores";
    if (given == quarter)
        return "lavapipe rasterises on " + quarter + " threads, a quarter" + ofCores +
               ", as the program starts in the console or modern mode: each of a picture's passes waits for the "
               "last of its threads";
    if (given == half)
        return "lavapipe rasterises on " + half + " threads, half" + ofCores +
               ", as the program starts in the advanced mode, whose passes' pixel work outweighs the wait for the "
               "last of their threads";
    return std::string("lavapipe rasterises on the threads ") + kThreadsName + " names (" + given + ")";
}

} // namespace qv::plat::gfx
