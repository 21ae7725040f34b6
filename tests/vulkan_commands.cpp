// The programs' Vulkan commands of the counted kinds: counted, then the loader's own, found
// past the program among the libraries loaded.
#include "vulkan_commands.h"

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>

namespace qv::test {
namespace {

std::array<std::atomic<uint64_t>, kVulkanCalls> counted{};
// Whether the command buffers of the thread recording are inside a rendering now.
thread_local bool inRendering = false;
thread_local bool drawnInRendering = false;
// What the thread recorded since its last timestamp: work, nothing, or barriers alone.
enum class SinceStamp : uint8_t { Work, Nothing, Barriers };
thread_local SinceStamp sinceStamp = SinceStamp::Work;

constexpr std::array<const char*, kVulkanCalls> kNames = {"barriers",
                                                          "renderings",
                                                          "pipelines",
                                                          "set binds",
                                                          "descriptors written",
                                                          "sets made",
                                                          "pushes",
                                                          "viewports",
                                                          "scissors",
                                                          "blend factors",
                                                          "stencil references",
                                                          "vertex binds",
                                                          "index binds",
                                                          "draws",
                                                          "dispatches",
                                                          "copies",
                                                          "clears",
                                                          "submits",
                                                          "fence waits",
                                                          "rendering ends",
                                                          "resolves",
                                                          "clears in renderings",
                                                          "timestamps outside renderings",
                                                          "timestamps in renderings",
                                                          "barriers in renderings",
                                                          "renderings with no draw",
                                                          "timestamps right after another",
                                                          "timestamps after barriers alone"};

void count(VulkanCall kind, uint64_t by = 1)
{
    counted[size_t(kind)] += by;
    if (kind == VulkanCall::Draws)
        drawnInRendering = true;
    switch (kind) {
    case VulkanCall::Renderings:
    case VulkanCall::RenderingEnds:
    case VulkanCall::Draws:
    case VulkanCall::Dispatches:
    case VulkanCall::Copies:
    case VulkanCall::Clears:
    case VulkanCall::Submits: sinceStamp = SinceStamp::Work; break;
    case VulkanCall::Barriers:
        if (sinceStamp == SinceStamp::Nothing)
            sinceStamp = SinceStamp::Barriers;
        break;
    case VulkanCall::Stamps:
    case VulkanCall::StampsInRenderings:
        if (sinceStamp == SinceStamp::Nothing)
            counted[size_t(VulkanCall::StampsAfterStamps)] += 1;
        else if (sinceStamp == SinceStamp::Barriers)
            counted[size_t(VulkanCall::StampsAfterBarriers)] += 1;
        sinceStamp = SinceStamp::Nothing;
        break;
    default: break;
    }
}

template <typename Command>
Command loaders(const char* name)
{
    return reinterpret_cast<Command>(dlsym(RTLD_NEXT, name));
}

} // namespace

std::array<uint64_t, kVulkanCalls> vulkanCalls()
{
    std::array<uint64_t, kVulkanCalls> out{};
    for (size_t i = 0; i < kVulkanCalls; ++i)
        out[i] = counted[i].load();
    return out;
}

std::string vulkanCallsLine(const std::array<uint64_t, kVulkanCalls>& from,
                            const std::array<uint64_t, kVulkanCalls>& to, uint64_t frames)
{
    std::string line;
    for (size_t i = 0; i < kVulkanCalls; ++i) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f", i ? ", " : "", kNames[i],
                      frames ? double(to[i] - from[i]) / double(frames) : 0.0);
        line += part;
    }
    return line;
}

uint64_t vulkanBarrierCalls()
{
    return counted[size_t(VulkanCall::Barriers)].load();
}

uint64_t vulkanRenderings()
{
    return counted[size_t(VulkanCall::Renderings)].load();
}

} // namespace qv::test

// Each counted command: its kind, its name, its parameters and the names it hands on.
#define QV_COUNTED(kind, name, params, args)                                                                           \
    extern "C" VKAPI_ATTR void VKAPI_CALL name params                                                                  \
    {                                                                                                                  \
        qv::test::count(qv::test::VulkanCall::kind);                                                                   \
        static const auto own = qv::test::loaders<PFN_##name>(#name);                                                  \
        own args;                                                                                                      \
    }

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdPipelineBarrier2(VkCommandBuffer c, const VkDependencyInfo* i)
{
    qv::test::count(qv::test::VulkanCall::Barriers);
    if (qv::test::inRendering)
        qv::test::count(qv::test::VulkanCall::BarriersInRenderings);
    static const auto own = qv::test::loaders<PFN_vkCmdPipelineBarrier2>("vkCmdPipelineBarrier2");
    own(c, i);
}

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdBeginRendering(VkCommandBuffer c, const VkRenderingInfo* i)
{
    qv::test::count(qv::test::VulkanCall::Renderings);
    qv::test::inRendering = true;
    qv::test::drawnInRendering = false;
    static const auto own = qv::test::loaders<PFN_vkCmdBeginRendering>("vkCmdBeginRendering");
    own(c, i);
}

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdEndRendering(VkCommandBuffer c)
{
    qv::test::count(qv::test::VulkanCall::RenderingEnds);
    if (!qv::test::drawnInRendering)
        qv::test::count(qv::test::VulkanCall::UndrawnRenderings);
    qv::test::inRendering = false;
    static const auto own = qv::test::loaders<PFN_vkCmdEndRendering>("vkCmdEndRendering");
    own(c);
}

extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdWriteTimestamp2(VkCommandBuffer c, VkPipelineStageFlags2 s, VkQueryPool p,
                                                           uint32_t q)
{
    qv::test::count(qv::test::inRendering ? qv::test::VulkanCall::StampsInRenderings : qv::test::VulkanCall::Stamps);
    static const auto own = qv::test::loaders<PFN_vkCmdWriteTimestamp2>("vkCmdWriteTimestamp2");
    own(c, s, p, q);
}
QV_COUNTED(Pipelines, vkCmdBindPipeline, (VkCommandBuffer c, VkPipelineBindPoint b, VkPipeline p), (c, b, p))
QV_COUNTED(SetBinds, vkCmdBindDescriptorSets,
           (VkCommandBuffer c, VkPipelineBindPoint b, VkPipelineLayout l, uint32_t f, uint32_t n,
            const VkDescriptorSet* s, uint32_t dn, const uint32_t* d),
           (c, b, l, f, n, s, dn, d))
QV_COUNTED(Pushes, vkCmdPushConstants,
           (VkCommandBuffer c, VkPipelineLayout l, VkShaderStageFlags s, uint32_t o, uint32_t n, const void* v),
           (c, l, s, o, n, v))
QV_COUNTED(Viewports, vkCmdSetViewport, (VkCommandBuffer c, uint32_t f, uint32_t n, const VkViewport* v), (c, f, n, v))
QV_COUNTED(Scissors, vkCmdSetScissor, (VkCommandBuffer c, uint32_t f, uint32_t n, const VkRect2D* r), (c, f, n, r))
QV_COUNTED(Blends, vkCmdSetBlendConstants, (VkCommandBuffer c, const float b[4]), (c, b))
QV_COUNTED(Stencils, vkCmdSetStencilReference, (VkCommandBuffer c, VkStencilFaceFlags f, uint32_t r), (c, f, r))
QV_COUNTED(VertexBinds, vkCmdBindVertexBuffers2,
           (VkCommandBuffer c, uint32_t f, uint32_t n, const VkBuffer* b, const VkDeviceSize* o, const VkDeviceSize* s,
            const VkDeviceSize* t),
           (c, f, n, b, o, s, t))
QV_COUNTED(IndexBinds, vkCmdBindIndexBuffer, (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, VkIndexType t),
           (c, b, o, t))
QV_COUNTED(Draws, vkCmdDraw, (VkCommandBuffer c, uint32_t v, uint32_t i, uint32_t fv, uint32_t fi), (c, v, i, fv, fi))
QV_COUNTED(Draws, vkCmdDrawIndexed, (VkCommandBuffer c, uint32_t n, uint32_t i, uint32_t f, int32_t o, uint32_t fi),
           (c, n, i, f, o, fi))
QV_COUNTED(Draws, vkCmdDrawIndirect, (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, uint32_t n, uint32_t s),
           (c, b, o, n, s))
QV_COUNTED(Draws, vkCmdDrawIndexedIndirect, (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, uint32_t n, uint32_t s),
           (c, b, o, n, s))
QV_COUNTED(Draws, vkCmdDrawIndirectCount,
           (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, VkBuffer cb, VkDeviceSize co, uint32_t n, uint32_t s),
           (c, b, o, cb, co, n, s))
QV_COUNTED(Draws, vkCmdDrawIndexedIndirectCount,
           (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, VkBuffer cb, VkDeviceSize co, uint32_t n, uint32_t s),
           (c, b, o, cb, co, n, s))
QV_COUNTED(Dispatches, vkCmdDispatch, (VkCommandBuffer c, uint32_t x, uint32_t y, uint32_t z), (c, x, y, z))
QV_COUNTED(Dispatches, vkCmdDispatchIndirect, (VkCommandBuffer c, VkBuffer b, VkDeviceSize o), (c, b, o))
QV_COUNTED(Copies, vkCmdCopyBuffer, (VkCommandBuffer c, VkBuffer f, VkBuffer t, uint32_t n, const VkBufferCopy* r),
           (c, f, t, n, r))
QV_COUNTED(Copies, vkCmdCopyImage,
           (VkCommandBuffer c, VkImage f, VkImageLayout fl, VkImage t, VkImageLayout tl, uint32_t n,
            const VkImageCopy* r),
           (c, f, fl, t, tl, n, r))
QV_COUNTED(Copies, vkCmdCopyBufferToImage,
           (VkCommandBuffer c, VkBuffer f, VkImage t, VkImageLayout l, uint32_t n, const VkBufferImageCopy* r),
           (c, f, t, l, n, r))
QV_COUNTED(Copies, vkCmdCopyImageToBuffer,
           (VkCommandBuffer c, VkImage f, VkImageLayout l, VkBuffer t, uint32_t n, const VkBufferImageCopy* r),
           (c, f, l, t, n, r))
extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdResolveImage(VkCommandBuffer c, VkImage f, VkImageLayout fl, VkImage t,
                                                        VkImageLayout tl, uint32_t n, const VkImageResolve* r)
{
    qv::test::count(qv::test::VulkanCall::Copies);
    qv::test::count(qv::test::VulkanCall::Resolves);
    static const auto own = qv::test::loaders<PFN_vkCmdResolveImage>("vkCmdResolveImage");
    own(c, f, fl, t, tl, n, r);
}
QV_COUNTED(Copies, vkCmdFillBuffer, (VkCommandBuffer c, VkBuffer b, VkDeviceSize o, VkDeviceSize s, uint32_t w),
           (c, b, o, s, w))
QV_COUNTED(Clears, vkCmdClearColorImage,
           (VkCommandBuffer c, VkImage i, VkImageLayout l, const VkClearColorValue* v, uint32_t n,
            const VkImageSubresourceRange* r),
           (c, i, l, v, n, r))
QV_COUNTED(Clears, vkCmdClearDepthStencilImage,
           (VkCommandBuffer c, VkImage i, VkImageLayout l, const VkClearDepthStencilValue* v, uint32_t n,
            const VkImageSubresourceRange* r),
           (c, i, l, v, n, r))
extern "C" VKAPI_ATTR void VKAPI_CALL vkCmdClearAttachments(VkCommandBuffer c, uint32_t n, const VkClearAttachment* a,
                                                            uint32_t rn, const VkClearRect* r)
{
    qv::test::count(qv::test::VulkanCall::Clears);
    qv::test::count(qv::test::VulkanCall::ClearsInRenderings);
    static const auto own = qv::test::loaders<PFN_vkCmdClearAttachments>("vkCmdClearAttachments");
    own(c, n, a, rn, r);
}

extern "C" VKAPI_ATTR void VKAPI_CALL vkUpdateDescriptorSets(VkDevice device, uint32_t writes,
                                                             const VkWriteDescriptorSet* write, uint32_t copies,
                                                             const VkCopyDescriptorSet* copy)
{
    qv::test::count(qv::test::VulkanCall::SetWrites, writes);
    static const auto own = qv::test::loaders<PFN_vkUpdateDescriptorSets>("vkUpdateDescriptorSets");
    own(device, writes, write, copies, copy);
}

extern "C" VKAPI_ATTR VkResult VKAPI_CALL vkAllocateDescriptorSets(VkDevice device,
                                                                   const VkDescriptorSetAllocateInfo* info,
                                                                   VkDescriptorSet* sets)
{
    qv::test::count(qv::test::VulkanCall::SetsMade, info->descriptorSetCount);
    static const auto own = qv::test::loaders<PFN_vkAllocateDescriptorSets>("vkAllocateDescriptorSets");
    return own(device, info, sets);
}

extern "C" VKAPI_ATTR VkResult VKAPI_CALL vkQueueSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* infos,
                                                        VkFence fence)
{
    qv::test::count(qv::test::VulkanCall::Submits);
    static const auto own = qv::test::loaders<PFN_vkQueueSubmit>("vkQueueSubmit");
    return own(queue, count, infos, fence);
}

extern "C" VKAPI_ATTR VkResult VKAPI_CALL vkWaitForFences(VkDevice device, uint32_t count, const VkFence* fences,
                                                          VkBool32 all, uint64_t timeout)
{
    qv::test::count(qv::test::VulkanCall::FenceWaits);
    static const auto own = qv::test::loaders<PFN_vkWaitForFences>("vkWaitForFences");
    return own(device, count, fences, all, timeout);
}
