#include "platform/gfx/vk/vulkan_d3d12_barriers.h"

#include "platform/gfx/vk/vulkan_device.h"

namespace qv::plat::gfx {

namespace {

constexpr VkPipelineStageFlags2 kPreRaster = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT |
                                             VK_PIPELINE_STAGE_2_TESSELLATION_CONTROL_SHADER_BIT |
                                             VK_PIPELINE_STAGE_2_TESSELLATION_EVALUATION_SHADER_BIT |
                                             VK_PIPELINE_STAGE_2_GEOMETRY_SHADER_BIT;
constexpr VkPipelineStageFlags2 kShaders = kPreRaster | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT |
                                           VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
constexpr VkPipelineStageFlags2 kTests = VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT |
                                         VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT;

struct SyncStages {
    uint32_t sync;
    VkPipelineStageFlags2 stages;
};

// Copies, resolves and clears of views are the executor's transfers (or the device's own, on
// the memory, where the executor does not take one).
constexpr SyncStages kSyncStages[] = {
    {D3D12_BARRIER_SYNC_ALL, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT},
    {D3D12_BARRIER_SYNC_DRAW, VK_PIPELINE_STAGE_2_ALL_GRAPHICS_BIT},
    {D3D12_BARRIER_SYNC_INDEX_INPUT, VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT},
    {D3D12_BARRIER_SYNC_VERTEX_SHADING, kPreRaster | VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT},
    {D3D12_BARRIER_SYNC_PIXEL_SHADING, VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT},
    {D3D12_BARRIER_SYNC_DEPTH_STENCIL, kTests},
    {D3D12_BARRIER_SYNC_RENDER_TARGET, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT},
    {D3D12_BARRIER_SYNC_COMPUTE_SHADING, VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT},
    {D3D12_BARRIER_SYNC_COPY, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT},
    {D3D12_BARRIER_SYNC_RESOLVE, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT},
    {D3D12_BARRIER_SYNC_EXECUTE_INDIRECT, VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT},
    {D3D12_BARRIER_SYNC_ALL_SHADING, kShaders},
    {D3D12_BARRIER_SYNC_NON_PIXEL_SHADING, kPreRaster | VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT},
    {D3D12_BARRIER_SYNC_CLEAR_UNORDERED_ACCESS_VIEW, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT},
};

struct AccessBits {
    uint32_t access;
    VkAccessFlags2 bits;
};

constexpr AccessBits kAccessBits[] = {
    {D3D12_BARRIER_ACCESS_VERTEX_BUFFER, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT},
    // Constant buffers are read as storage buffers.
    {D3D12_BARRIER_ACCESS_CONSTANT_BUFFER, VK_ACCESS_2_SHADER_STORAGE_READ_BIT},
    {D3D12_BARRIER_ACCESS_INDEX_BUFFER, VK_ACCESS_2_INDEX_READ_BIT},
    {D3D12_BARRIER_ACCESS_RENDER_TARGET,
     VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT},
    {D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT},
    {D3D12_BARRIER_ACCESS_DEPTH_STENCIL_WRITE,
     VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT},
    {D3D12_BARRIER_ACCESS_DEPTH_STENCIL_READ, VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT},
    {D3D12_BARRIER_ACCESS_SHADER_RESOURCE, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_READ_BIT},
    {D3D12_BARRIER_ACCESS_INDIRECT_ARGUMENT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT},
    {D3D12_BARRIER_ACCESS_COPY_DEST, VK_ACCESS_2_TRANSFER_WRITE_BIT},
    {D3D12_BARRIER_ACCESS_COPY_SOURCE, VK_ACCESS_2_TRANSFER_READ_BIT},
    {D3D12_BARRIER_ACCESS_RESOLVE_DEST, VK_ACCESS_2_TRANSFER_WRITE_BIT},
    {D3D12_BARRIER_ACCESS_RESOLVE_SOURCE, VK_ACCESS_2_TRANSFER_READ_BIT},
};

// The stages an access is made in.
VkPipelineStageFlags2 stagesMaking(VkAccessFlags2 access)
{
    VkPipelineStageFlags2 stages = VK_PIPELINE_STAGE_2_NONE;
    if (access & VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT)
        stages |= VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT;
    if (access & VK_ACCESS_2_INDEX_READ_BIT)
        stages |= VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT;
    if (access & VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT)
        stages |= VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT;
    if (access & (VK_ACCESS_2_UNIFORM_READ_BIT | VK_ACCESS_2_SHADER_SAMPLED_READ_BIT |
                  VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT))
        stages |= kShaders;
    if (access & (VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT))
        stages |= VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
    if (access & (VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT))
        stages |= kTests;
    if (access & (VK_ACCESS_2_TRANSFER_READ_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT))
        stages |= VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
    return stages;
}

} // namespace

VulkanScope scopeOf(D3D12_BARRIER_SYNC sync, D3D12_BARRIER_ACCESS access)
{
    if (sync == D3D12_BARRIER_SYNC_NONE || access == D3D12_BARRIER_ACCESS_NO_ACCESS)
        return {};
    VulkanScope out;
    uint32_t known = 0;
    for (const SyncStages& s : kSyncStages)
        if (sync & s.sync) {
            out.stages |= s.stages;
            known |= s.sync;
        }
    // A split barrier's halves, and the syncs of work that does not run here (ray tracing,
    // video, the structures' builds), wait for everything.
    if (sync & ~known)
        out.stages = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    if (access == D3D12_BARRIER_ACCESS_COMMON) {
        out.access = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
        return out;
    }
    known = 0;
    for (const AccessBits& a : kAccessBits)
        if (access & a.access) {
            out.access |= a.bits;
            known |= a.access;
        }
    if (access & ~known)
        out.access |= VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    if (!(out.stages & VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT))
        out.stages |= stagesMaking(out.access);
    return out;
}

VkImageLayout imageLayoutOf(D3D12_BARRIER_LAYOUT layout, VkImageUsageFlags usage)
{
    const auto allowed = [&](VkImageLayout l, VkImageUsageFlags needs) {
        return (usage & needs) ? l : VK_IMAGE_LAYOUT_GENERAL;
    };
    switch (layout) {
    case D3D12_BARRIER_LAYOUT_RENDER_TARGET:
        return allowed(VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    case D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_WRITE:
        return allowed(VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
    case D3D12_BARRIER_LAYOUT_DEPTH_STENCIL_READ:
        return allowed(VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);
    case D3D12_BARRIER_LAYOUT_SHADER_RESOURCE:
    case D3D12_BARRIER_LAYOUT_DIRECT_QUEUE_SHADER_RESOURCE:
    case D3D12_BARRIER_LAYOUT_COMPUTE_QUEUE_SHADER_RESOURCE:
        return allowed(VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_USAGE_SAMPLED_BIT);
    case D3D12_BARRIER_LAYOUT_COPY_SOURCE:
    case D3D12_BARRIER_LAYOUT_RESOLVE_SOURCE:
    case D3D12_BARRIER_LAYOUT_DIRECT_QUEUE_COPY_SOURCE:
    case D3D12_BARRIER_LAYOUT_COMPUTE_QUEUE_COPY_SOURCE:
        return allowed(VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    case D3D12_BARRIER_LAYOUT_COPY_DEST:
    case D3D12_BARRIER_LAYOUT_RESOLVE_DEST:
    case D3D12_BARRIER_LAYOUT_DIRECT_QUEUE_COPY_DEST:
    case D3D12_BARRIER_LAYOUT_COMPUTE_QUEUE_COPY_DEST:
        return allowed(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_USAGE_TRANSFER_DST_BIT);
    default: return VK_IMAGE_LAYOUT_GENERAL;
    }
}

VulkanScope scopeOf(const VulkanUse& use)
{
    switch (use.kind) {
    case VulkanUseKind::ColourTarget:
        return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT};
    case VulkanUseKind::DepthTarget:
        return {kTests, VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT};
    case VulkanUseKind::DepthReadTarget: return {kTests, VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT};
    case VulkanUseKind::Sampled: return {use.stages, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT};
    case VulkanUseKind::Storage:
        return {use.stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT | VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT};
    case VulkanUseKind::StorageRead: return {use.stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT};
    // Constant blocks are bound as read-only storage buffers.
    case VulkanUseKind::Constants: return {use.stages, VK_ACCESS_2_SHADER_STORAGE_READ_BIT};
    case VulkanUseKind::Vertices:
        return {VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT};
    case VulkanUseKind::Indices: return {VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT};
    case VulkanUseKind::Arguments:
        return {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT};
    }
    return kAllWork;
}

VkPipelineStageFlags2 stagesOf(VkShaderStageFlagBits stage)
{
    switch (stage) {
    case VK_SHADER_STAGE_VERTEX_BIT: return VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
    case VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT: return VK_PIPELINE_STAGE_2_TESSELLATION_CONTROL_SHADER_BIT;
    case VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT: return VK_PIPELINE_STAGE_2_TESSELLATION_EVALUATION_SHADER_BIT;
    case VK_SHADER_STAGE_GEOMETRY_BIT: return VK_PIPELINE_STAGE_2_GEOMETRY_SHADER_BIT;
    case VK_SHADER_STAGE_FRAGMENT_BIT: return VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
    case VK_SHADER_STAGE_COMPUTE_BIT: return VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
    default: return kShaders;
    }
}

bool writes(VulkanUseKind kind)
{
    return kind == VulkanUseKind::ColourTarget || kind == VulkanUseKind::DepthTarget || kind == VulkanUseKind::Storage;
}

bool takes(VulkanUseKind kind, VkImageLayout layout)
{
    if (layout == VK_IMAGE_LAYOUT_GENERAL)
        return true;
    switch (kind) {
    case VulkanUseKind::ColourTarget: return layout == VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case VulkanUseKind::DepthTarget: return layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case VulkanUseKind::DepthReadTarget:
        return layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL ||
               layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case VulkanUseKind::Sampled:
        return layout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL ||
               layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    default: return false;
    }
}

VkImageLayout layoutFor(VulkanUseKind kind)
{
    switch (kind) {
    case VulkanUseKind::ColourTarget: return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case VulkanUseKind::DepthTarget: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case VulkanUseKind::DepthReadTarget: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case VulkanUseKind::Sampled: return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    default: return VK_IMAGE_LAYOUT_GENERAL;
    }
}

const char* useText(VulkanUseKind kind)
{
    switch (kind) {
    case VulkanUseKind::ColourTarget: return "a render target";
    case VulkanUseKind::DepthTarget: return "a depth target";
    case VulkanUseKind::DepthReadTarget: return "a read-only depth target";
    case VulkanUseKind::Sampled: return "a shader resource";
    case VulkanUseKind::Storage: return "an unordered-access view";
    case VulkanUseKind::StorageRead: return "a structured or raw buffer read";
    case VulkanUseKind::Constants: return "constants";
    case VulkanUseKind::Vertices: return "vertices";
    case VulkanUseKind::Indices: return "indices";
    case VulkanUseKind::Arguments: return "indirect arguments";
    }
    return "something";
}

const char* layoutText(VkImageLayout layout)
{
    switch (layout) {
    case VK_IMAGE_LAYOUT_GENERAL: return "general";
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL: return "render-target";
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL: return "depth-write";
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL: return "depth-read";
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL: return "shader-resource";
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL: return "copy-source";
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL: return "copy-destination";
    default: return "undefined";
    }
}

void VulkanBarriers::image(VkImage image, VkImageAspectFlags aspects, uint32_t mip, uint32_t layer, VkImageLayout from,
                           VkImageLayout to, const VulkanScope& before, const VulkanScope& after)
{
    if (!images_.empty()) {
        VkImageMemoryBarrier2& last = images_.back();
        const VkImageSubresourceRange& r = last.subresourceRange;
        if (last.image == image && r.baseArrayLayer == layer && r.baseMipLevel + r.levelCount == mip &&
            last.oldLayout == from && last.newLayout == to && last.srcStageMask == before.stages &&
            last.srcAccessMask == before.access && last.dstStageMask == after.stages &&
            last.dstAccessMask == after.access) {
            ++last.subresourceRange.levelCount;
            return;
        }
    }
    auto b = vulkanInfo<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    b.srcStageMask = before.stages;
    b.srcAccessMask = before.access;
    b.dstStageMask = after.stages;
    b.dstAccessMask = after.access;
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {aspects, mip, 1, layer, 1};
    images_.push_back(b);
}

void VulkanBarriers::buffer(VkBuffer buffer, const VulkanScope& before, const VulkanScope& after)
{
    auto b = vulkanInfo<VkBufferMemoryBarrier2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2);
    b.srcStageMask = before.stages;
    b.srcAccessMask = before.access;
    b.dstStageMask = after.stages;
    b.dstAccessMask = after.access;
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.buffer = buffer;
    b.offset = 0;
    b.size = VK_WHOLE_SIZE;
    buffers_.push_back(b);
}

void VulkanBarriers::memory(const VulkanScope& before, const VulkanScope& after)
{
    auto b = vulkanInfo<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
    b.srcStageMask = before.stages;
    b.srcAccessMask = before.access;
    b.dstStageMask = after.stages;
    b.dstAccessMask = after.access;
    memories_.push_back(b);
}

void VulkanBarriers::take(VulkanBarriers& other)
{
    images_.insert(images_.end(), other.images_.begin(), other.images_.end());
    buffers_.insert(buffers_.end(), other.buffers_.begin(), other.buffers_.end());
    memories_.insert(memories_.end(), other.memories_.begin(), other.memories_.end());
    other.images_.clear();
    other.buffers_.clear();
    other.memories_.clear();
}

void VulkanBarriers::record(VkCommandBuffer commands)
{
    if (empty())
        return;
    auto dependency = vulkanInfo<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.memoryBarrierCount = uint32_t(memories_.size());
    dependency.pMemoryBarriers = memories_.data();
    dependency.bufferMemoryBarrierCount = uint32_t(buffers_.size());
    dependency.pBufferMemoryBarriers = buffers_.data();
    dependency.imageMemoryBarrierCount = uint32_t(images_.size());
    dependency.pImageMemoryBarriers = images_.data();
    vkCmdPipelineBarrier2(commands, &dependency);
    images_.clear();
    buffers_.clear();
    memories_.clear();
}

} // namespace qv::plat::gfx
