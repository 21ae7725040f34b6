#pragma once
// The Vulkan commands of the kinds a driver pays for by the call, recorded while the program
// ran: the test programs and the benchmarks export the loader's commands of these kinds, so
// every caller's reach these first; each is counted and handed to the loader's own.
#include <array>
#include <cstdint>
#include <string>

namespace qv::test {

// The kinds counted: a kind of several commands counts each of them (every draw, every copy).
enum class VulkanCall : uint8_t {
    Barriers,    // vkCmdPipelineBarrier2
    Renderings,  // vkCmdBeginRendering
    Pipelines,   // vkCmdBindPipeline
    SetBinds,    // vkCmdBindDescriptorSets
    SetWrites,   // descriptors written by vkUpdateDescriptorSets
    SetsMade,    // vkAllocateDescriptorSets
    Pushes,      // vkCmdPushConstants
    Viewports,   // vkCmdSetViewport
    Scissors,    // vkCmdSetScissor
    Blends,      // vkCmdSetBlendConstants
    Stencils,    // vkCmdSetStencilReference
    VertexBinds, // vkCmdBindVertexBuffers2
    IndexBinds,  // vkCmdBindIndexBuffer
    Draws,       // vkCmdDraw, vkCmdDrawIndexed and their indirect forms
    Dispatches,  // vkCmdDispatch, vkCmdDispatchIndirect
    Copies,      // buffer and image copies, resolves and buffer fills
    Clears,      // image clears and clears of attachments
    Submits,     // vkQueueSubmit
    FenceWaits,  // vkWaitForFences
    // Of the above and more, those recorded inside a rendering, and outside one:
    RenderingEnds,        // vkCmdEndRendering
    Resolves,             // vkCmdResolveImage (among the copies too)
    ClearsInRenderings,   // vkCmdClearAttachments
    Stamps,               // vkCmdWriteTimestamp2 outside a rendering
    StampsInRenderings,   // vkCmdWriteTimestamp2 inside one
    BarriersInRenderings, // vkCmdPipelineBarrier2 inside one (among the barriers too)
    UndrawnRenderings,    // renderings ended with no draw inside (only clears, or nothing)
    // Timestamps written with no device work recorded since the stamp before them (no draw,
    // dispatch, copy, clear, rendering begun or ended, submission), in the same recording:
    // with nothing at all between, or with barriers alone.
    StampsAfterStamps,
    StampsAfterBarriers,
};
constexpr size_t kVulkanCalls = size_t(VulkanCall::StampsAfterBarriers) + 1;

// Every kind's count so far.
std::array<uint64_t, kVulkanCalls> vulkanCalls();
// The kinds' counts between two readings of them, each over `frames`, as one line: "barriers
// 12.0, renderings 3.0, ...".
std::string vulkanCallsLine(const std::array<uint64_t, kVulkanCalls>& from,
                            const std::array<uint64_t, kVulkanCalls>& to, uint64_t frames);

// vkCmdPipelineBarrier2 calls, and vkCmdBeginRendering calls, recorded so far.
uint64_t vulkanBarrierCalls();
uint64_t vulkanRenderings();

} // namespace qv::test
