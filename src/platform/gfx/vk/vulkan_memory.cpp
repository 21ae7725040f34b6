#include "platform/gfx/vk/vulkan_memory.h"

namespace qv::plat::gfx {

namespace {

constexpr VkBufferUsageFlags kEveryBufferUse = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                               VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT |
                                               VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
                                               VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                               VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT |
                                               VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;

// Counts the memory just allocated for the buffer or image in the device's figures.
template <class Held>
void counted(const VulkanDevice& device, uint64_t bytes, uint32_t type, Held& held)
{
    held.allocated = bytes;
    held.memoryType = type;
    device.countMemory(type, int64_t(bytes));
}

} // namespace

bool makeVulkanBuffer(const VulkanDevice& device, uint64_t size, VulkanBuffer& out, std::string& reason)
{
    out = {};
    auto info = vulkanInfo<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = kEveryBufferUse;
    VkResult result = vkCreateBuffer(device.device(), &info, nullptr, &out.buffer);
    if (result != VK_SUCCESS) {
        reason = "a Vulkan buffer of " + std::to_string(size) + " bytes was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device.device(), out.buffer, &needs);
    auto allocation = vulkanInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = device.memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                                             VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    result = allocation.memoryTypeIndex == UINT32_MAX
                 ? VK_ERROR_OUT_OF_DEVICE_MEMORY
                 : vkAllocateMemory(device.device(), &allocation, nullptr, &out.memory);
    void* mapped = nullptr;
    if (result == VK_SUCCESS)
        counted(device, needs.size, allocation.memoryTypeIndex, out);
    if (result == VK_SUCCESS)
        result = vkBindBufferMemory(device.device(), out.buffer, out.memory, 0);
    if (result == VK_SUCCESS)
        result = vkMapMemory(device.device(), out.memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    if (result != VK_SUCCESS) {
        reason = "no memory the host sees for a Vulkan buffer of " + std::to_string(size) + " bytes (" +
                 vulkanResultText(result) + ")";
        destroyVulkanBuffer(device, out);
        return false;
    }
    out.mapped = static_cast<uint8_t*>(mapped);
    out.size = size;
    return true;
}

void destroyVulkanBuffer(const VulkanDevice& device, VulkanBuffer& buffer)
{
    device.countMemory(buffer.memoryType, -int64_t(buffer.allocated));
    vkDestroyBuffer(device.device(), buffer.buffer, nullptr);
    vkFreeMemory(device.device(), buffer.memory, nullptr);
    buffer = {};
}

bool makeVulkanImage(const VulkanDevice& device, const VkImageCreateInfo& info, VulkanImage& out, std::string& reason)
{
    out = {};
    VkResult result = vkCreateImage(device.device(), &info, nullptr, &out.image);
    if (result != VK_SUCCESS) {
        reason = "a Vulkan image was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device.device(), out.image, &needs);
    auto allocation = vulkanInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = device.memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (allocation.memoryTypeIndex == UINT32_MAX)
        allocation.memoryTypeIndex = device.memoryType(needs.memoryTypeBits, 0);
    result = vkAllocateMemory(device.device(), &allocation, nullptr, &out.memory);
    if (result == VK_SUCCESS)
        counted(device, needs.size, allocation.memoryTypeIndex, out);
    if (result == VK_SUCCESS)
        result = vkBindImageMemory(device.device(), out.image, out.memory, 0);
    if (result != VK_SUCCESS) {
        reason = "no memory for a Vulkan image of " + std::to_string(needs.size) + " bytes (" +
                 vulkanResultText(result) + ")";
        destroyVulkanImage(device, out);
        return false;
    }
    return true;
}

void destroyVulkanImage(const VulkanDevice& device, VulkanImage& image)
{
    device.countMemory(image.memoryType, -int64_t(image.allocated));
    vkDestroyImage(device.device(), image.image, nullptr);
    vkFreeMemory(device.device(), image.memory, nullptr);
    image = {};
}

} // namespace qv::plat::gfx
