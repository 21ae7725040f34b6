#pragma once
// The Vulkan commands of the kinds a driver pays for by the call, recorded while the test ran:
// the test programs export the loader's barrier and rendering commands, so every caller's
// reach these first; each is counted and handed to the loader's own.
#include <cstdint>

namespace qv::test {

// vkCmdPipelineBarrier2 calls, and vkCmdBeginRendering calls, recorded so far.
uint64_t vulkanBarrierCalls();
uint64_t vulkanRenderings();

} // namespace qv::test
