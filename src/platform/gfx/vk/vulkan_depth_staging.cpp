#include "platform/gfx/vk/vulkan_depth_staging.h"

#include "platform/gfx/resource.h"
#include "platform/gfx/vk/vulkan_submissions.h"

#include <cstring>

namespace qv::plat::gfx {

namespace {

// The copy of one subresource between a buffer and an image.
VkBufferImageCopy region(uint64_t offset, VkImageAspectFlags aspect, uint32_t mip, uint32_t slice,
                         const SubresourceLayout& layout)
{
    VkBufferImageCopy r{};
    r.bufferOffset = offset;
    r.imageSubresource = {aspect, mip, slice, 1};
    r.imageExtent = {layout.width, layout.height, layout.depth};
    return r;
}

// Where the depth of a combined texel lies in the host's bytes, and how wide the texel is.
struct CombinedTexel {
    uint32_t texelBytes;
    uint32_t stencilAt;
};

CombinedTexel combinedTexel(VkFormat format)
{
    return format == VK_FORMAT_D24_UNORM_S8_UINT ? CombinedTexel{4, 3} : CombinedTexel{8, 4};
}

} // namespace

bool combinedDepth(VkFormat format)
{
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT;
}

StagingPlan planStaging(const Resource& memory, VkFormat format, VkImageAspectFlags aspects, uint64_t offset)
{
    StagingPlan plan;
    const uint32_t levels = memory.shape().mipLevels;
    if (!combinedDepth(format)) {
        plan.bytes = memory.byteSize();
        for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
            const SubresourceLayout l = memory.layout(sub);
            plan.regions.push_back(region(offset + l.offset, aspects, sub % levels, sub / levels, l));
        }
        return plan;
    }
    uint64_t texels = 0;
    for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
        const SubresourceLayout l = memory.layout(sub);
        texels += uint64_t(l.width) * l.height * l.depth;
    }
    plan.bytes = texels * 5;
    uint64_t depthAt = 0;
    uint64_t stencilAt = texels * 4;
    for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
        const SubresourceLayout l = memory.layout(sub);
        plan.regions.push_back(region(offset + depthAt, VK_IMAGE_ASPECT_DEPTH_BIT, sub % levels, sub / levels, l));
        plan.regions.push_back(region(offset + stencilAt, VK_IMAGE_ASPECT_STENCIL_BIT, sub % levels, sub / levels, l));
        const uint64_t count = uint64_t(l.width) * l.height * l.depth;
        depthAt += count * 4;
        stencilAt += count;
    }
    return plan;
}

bool stagePlan(VulkanSubmissions& submissions, const Resource& memory, VkFormat format, VkImageAspectFlags aspects,
               StagingPlan& plan, VulkanStaging& staging, std::string& reason)
{
    plan = planStaging(memory, format, aspects, 0);
    if (!submissions.stage(plan.bytes, staging, reason))
        return false;
    for (VkBufferImageCopy& r : plan.regions)
        r.bufferOffset += staging.offset;
    return true;
}

// Moves a combined depth format's texels between the host's memory and the staging plan's
// depth and stencil runs, in either direction.
void moveCombined(uint8_t* host, uint8_t* staging, const Resource& memory, VkFormat format, bool toStaging)
{
    const CombinedTexel texel = combinedTexel(format);
    uint64_t texels = 0;
    for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
        const SubresourceLayout l = memory.layout(sub);
        texels += uint64_t(l.width) * l.height * l.depth;
    }
    uint8_t* depth = staging;
    uint8_t* stencil = staging + texels * 4;
    const uint32_t depthBytes = texel.texelBytes == 4 ? 3 : 4;
    for (uint32_t sub = 0; sub < memory.subresourceCount(); ++sub) {
        const SubresourceLayout l = memory.layout(sub);
        const uint64_t count = uint64_t(l.width) * l.height * l.depth;
        for (uint64_t i = 0; i < count; ++i, depth += 4, ++stencil) {
            uint8_t* at = host + l.offset + i * texel.texelBytes;
            if (toStaging) {
                std::memcpy(depth, at, 4);
                *stencil = at[texel.stencilAt];
            } else {
                std::memcpy(at, depth, depthBytes);
                at[texel.stencilAt] = *stencil;
            }
        }
    }
}

} // namespace qv::plat::gfx
