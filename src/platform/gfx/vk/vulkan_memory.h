#pragma once
// Buffers and images with memory of their own on the executor's Vulkan device. Buffers live
// in memory the host sees, so the host's bytes are copied into them and out of them
// directly; images live in the device's own memory, in the layouts their executor keeps.
// Each counts its memory in the device's figures while it holds it. Where the device takes
// the host's pages as its memory, each lies in pages of its own, mapped for it: they come
// zeroed and only those written become resident.

#include "platform/gfx/vk/vulkan_device.h"

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

// The host's pages an allocation lies in, where the device takes them in: mapped for it, or
// lent by their holder, who gives them back after the allocation is gone.
struct VulkanHostPages {
    void* address = nullptr;
    uint64_t bytes = 0;
    bool lent = false;
};

struct VulkanBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint8_t* mapped = nullptr;
    uint64_t size = 0;
    uint64_t allocated = 0; // the bytes of its memory, of the type below
    uint32_t memoryType = 0;
    VulkanHostPages pages;
    // Its bytes were all zero when it was made.
    bool zeroed() const { return pages.address != nullptr; }
};

struct VulkanImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t allocated = 0;
    uint32_t memoryType = 0;
    VulkanHostPages pages;
    // Its texels were all zero when it was made.
    bool zeroed() const { return pages.address != nullptr; }
};

// A buffer of `size` bytes for every use, mapped for the host; false, with the reason, when
// the device has no memory for it. Given `lent` pages (where the device takes the host's),
// the buffer lies in them and its bytes are theirs: they must outlive it.
[[nodiscard]] bool makeVulkanBuffer(const VulkanDevice& device, uint64_t size, VulkanBuffer& out, std::string& reason,
                                    const VulkanHostPages* lent = nullptr);
void destroyVulkanBuffer(const VulkanDevice& device, VulkanBuffer& buffer);
[[nodiscard]] bool makeVulkanImage(const VulkanDevice& device, const VkImageCreateInfo& info, VulkanImage& out,
                                   std::string& reason);
void destroyVulkanImage(const VulkanDevice& device, VulkanImage& image);

} // namespace qv::plat::gfx
