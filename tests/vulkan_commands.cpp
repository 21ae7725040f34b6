// The test programs' barrier and rendering commands: counted, then the loader's own, found
// past the program among the libraries loaded.
#include "vulkan_commands.h"

#include <vulkan/vulkan.h>

#include <atomic>
#include <dlfcn.h>

namespace qv::test {
namespace {

std::atomic<uint64_t> barrierCalls{0};
std::atomic<uint64_t> renderings{0};

template <typename Command>
Command loaders(const char* name)
{
    return reinterpret_cast<Command>(dlsym(RTLD_NEXT, name));
}

} // namespace

uint64_t vulkanBarrierCalls()
{
    return barrierCalls.load();
}

uint64_t vulkanRenderings()
{
    return renderings.load();
}

} // namespace qv::test

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdPipelineBarrier2(VkCommandBuffer commands, const VkDependencyInfo* info)
{
    ++qv::test::barrierCalls;
    static const auto own = qv::test::loaders<PFN_vkCmdPipelineBarrier2>("vkCmdPipelineBarrier2");
    own(commands, info);
}

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdBeginRendering(VkCommandBuffer commands, const VkRenderingInfo* info)
{
    ++qv::test::renderings;
    static const auto own = qv::test::loaders<PFN_vkCmdBeginRendering>("vkCmdBeginRendering");
    own(commands, info);
}
