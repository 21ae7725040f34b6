#pragma once
// Buffers and images with memory of their own on the executor's Vulkan device. Buffers live
// in memory the host sees, so the host's bytes are copied into them and out of them
// directly; images live in the device's own memory, in the layouts their executor keeps.
// Each counts its memory in the device's figures while it holds it.

#include "platform/gfx/vk/vulkan_device.h"

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

struct VulkanBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    uint64_t size = 0;
    uint64_t allocated = 0; // the bytes of its memory, of the type below
    uint32_t memoryType = 0;
};

struct VulkanImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t allocated = 0;
    uint32_t memoryType = 0;
};

// A buffer of `size` bytes for every use, mapped for the host; false, with the reason, when
// the device has no memory for it.
[[nodiscard]] bool makeVulkanBuffer(const VulkanDevice& device, uint64_t size, VulkanBuffer& out, std::string& reason);
void destroyVulkanBuffer(const VulkanDevice& device, VulkanBuffer& buffer);
[[nodiscard]] bool makeVulkanImage(const VulkanDevice& device, const VkImageCreateInfo& info, VulkanImage& out,
                                   std::string& reason);
void destroyVulkanImage(const VulkanDevice& device, VulkanImage& image);

} // namespace qv::plat::gfx
