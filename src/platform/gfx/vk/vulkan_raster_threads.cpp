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

void nameSoftwareRasterThreads()
{
    const uint32_t threads = softwareRasterThreads(std::thread::hardware_concurrency());
    if (threads > 0)
        setenv(kThreadsName, std::to_string(threads).c_str(), 0);
}

std::string softwareRasterThreadsText()
{
    const uint32_t cores = std::thread::hardware_concurrency();
    const std::string chosen = std::to_string(softwareRasterThreads(cores));
    const char* given = std::getenv(kThreadsName);
    if (!given)
        return "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")";
    if (given == chosen)
        return "lavapipe rasterises on " + chosen + " threads, a quarter of the machine's " + std::to_string(cores) +
               " cores: each of a picture's passes waits for the last of its threads";
    return std::string("lavapipe rasterises on the threads ") + kThreadsName + " names (" + given + ")";
}

} // namespace qv::plat::gfx
