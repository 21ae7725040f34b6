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

SoftwareRasterThreads nameSoftwareRasterThreads(bool advancedMode)
{
    SoftwareRasterThreads named;
    const uint32_t threads = softwareRasterThreads(std::thread::hardware_concurrency(), advancedMode);
    if (threads > 0 && !std::getenv(kThreadsName)) {
        setenv(kThreadsName, std::to_string(threads).c_str(), 0);
        named.named = threads;
        named.advancedMode = advancedMode;
    }
    return named;
}

std::string softwareRasterThreadsText(const SoftwareRasterThreads& named)
{
    const uint32_t cores = std::thread::hardware_concurrency();
    if (named.named == 0) {
        const char* given = std::getenv(kThreadsName);
        if (!given)
            return "lavapipe rasterises on a thread a core (" + std::to_string(cores) + ")";
        return std::string("lavapipe rasterises on the threads ") + kThreadsName + " names (" + given + ")";
    }
    const std::string count = std::to_string(named.named);
    const std::string ofCores = " of the machine's " + std::to_string(cores) + " cores";
    if (softwareRasterThreads(cores, false) == softwareRasterThreads(cores, true))
        return "lavapipe rasterises on " + count +
               " threads, the fewest the program names, in every mode on the "
               "machine's " +
               std::to_string(cores) + " cores";
    if (named.advancedMode)
        return "lavapipe rasterises on " + count + " threads, half" + ofCores +
               ", as the program starts in the advanced mode, whose passes' pixel work outweighs the wait for the "
               "last of their threads";
    return "lavapipe rasterises on " + count + " threads, a quarter" + ofCores +
           ", as the program starts in the console or modern mode: each of a picture's passes waits for the "
           "last of its threads";
}

} // namespace qv::plat::gfx
