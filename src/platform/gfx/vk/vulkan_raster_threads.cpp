#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace qv::plat::gfx {

namespace {

constexpr const char* kThreadsName = "LP_NUM_THREADS";

} // namespace

uint32_t softwareRasterThreads(uint32_t cores)
{
    if (cores <= 2)
        return 0;
    return std::max<uint32_t>(2, (cores + 3) / 4);
}

std::string chooseSoftwareRasterThreads()
{
    if (const char* given = std::getenv(kThreadsName))
        return std::string("lavapipe rasterises on the threads ") + kThreadsName + " names (" + given + ")";
    const uint32_t cores = std::thread::hardware_concurrency();
    const uint32_t threads = softwareRasterThreads(cores);
    if (threads == 0)
        return "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")";
    setenv(kThreadsName, std::to_string(threads).c_str(), 0);
    return "lavapipe rasterises on " + std::to_string(threads) + " threads, a quarter of the machine's " +
           std::to_string(cores) + " cores: each of a picture's passes waits for the last of its threads";
}

} // namespace qv::plat::gfx
