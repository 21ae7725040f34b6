#pragma once
// The Direct3D 12 executor's barriers in Vulkan's terms: a list barrier's syncs, accesses
// and layouts as stages, accesses and image layouts; how each use the work makes of a
// resource waits and which layouts it takes; and a batch of barriers recorded in one call.

#include "platform/gfx/d3d12_api.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace qv::plat::gfx {

// The stages and accesses of one side of a barrier.
struct VulkanScope {
    VkPipelineStageFlags2 stages = VK_PIPELINE_STAGE_2_NONE;
    VkAccessFlags2 access = VK_ACCESS_2_NONE;
};

// Every stage's every access: what a full barrier waits for and orders.
inline constexpr VulkanScope kAllWork{VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                                      VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT};

// The scope of an enhanced barrier's sync and access; stages are added for accesses the
// sync leaves out, so that every access lies in a stage that makes it.
VulkanScope scopeOf(D3D12_BARRIER_SYNC sync, D3D12_BARRIER_ACCESS access);
// The image layout of an enhanced barrier's layout for an image of the usage: the general
// layout for the common and generic ones, for those Vulkan has no narrower one for and for
// one the image's usage does not allow.
VkImageLayout imageLayoutOf(D3D12_BARRIER_LAYOUT layout, VkImageUsageFlags usage);

// The uses the work makes of a resource.
enum class VulkanUseKind : uint8_t {
    ColourTarget,
    DepthTarget,     // depth or stencil written
    DepthReadTarget, // depth and stencil only tested
    Sampled,         // a read through a shader-resource view
    Storage,         // a read-write view's reads and writes
    StorageRead,     // a buffer read as a structured or raw one
    Constants,
    Vertices,
    Indices,
    Arguments, // an indirect execution's
};
struct VulkanUse {
    VulkanUseKind kind = VulkanUseKind::Sampled;
    VkPipelineStageFlags2 stages = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT; // a view's: the programs'
};
VulkanScope scopeOf(const VulkanUse& use);
// The stage a program of the stage runs in.
VkPipelineStageFlags2 stagesOf(VkShaderStageFlagBits stage);
bool writes(VulkanUseKind kind);
// Whether an image in the layout can be used so; the layout a use moves an image to.
bool takes(VulkanUseKind kind, VkImageLayout layout);
VkImageLayout layoutFor(VulkanUseKind kind);
// "a render target", "a sampled texture", ..., for messages.
const char* useText(VulkanUseKind kind);
const char* layoutText(VkImageLayout layout);

// Barriers gathered for one vkCmdPipelineBarrier2; images' barriers of neighbouring levels
// alike in all else are joined into one.
class VulkanBarriers {
public:
    void image(VkImage image, VkImageAspectFlags aspects, uint32_t mip, uint32_t layer, VkImageLayout from,
               VkImageLayout to, const VulkanScope& before, const VulkanScope& after);
    void buffer(VkBuffer buffer, const VulkanScope& before, const VulkanScope& after);
    void memory(const VulkanScope& before, const VulkanScope& after);
    // Moves the other's barriers in after these, leaving it empty.
    void take(VulkanBarriers& other);
    bool empty() const { return images_.empty() && buffers_.empty() && memories_.empty(); }
    // Records them, if any, and starts afresh.
    void record(VkCommandBuffer commands);

private:
    std::vector<VkImageMemoryBarrier2> images_;
    std::vector<VkBufferMemoryBarrier2> buffers_;
    std::vector<VkMemoryBarrier2> memories_;
};

} // namespace qv::plat::gfx
