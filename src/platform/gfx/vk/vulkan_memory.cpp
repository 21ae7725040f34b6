#include "platform/gfx/vk/vulkan_memory.h"

#include <sys/mman.h>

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

// Allocates memory for the requirements, of a type with the properties: pages of its own
// mapped from the system where the device takes the host's (or the pages lent, when they
// hold the requirements), else the driver's. The pages mapped are given back by freePages
// once the memory is freed.
VkResult allocate(const VulkanDevice& device, const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted,
                  VkDeviceMemory& memory, uint32_t& type, VulkanHostPages& pages, const VulkanHostPages* lent = nullptr)
{
    auto allocation = vulkanInfo<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    allocation.allocationSize = needs.size;
    auto imported = vulkanInfo<VkImportMemoryHostPointerInfoEXT>(VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT);
    uint32_t bits = needs.memoryTypeBits;
    if (const uint64_t page = device.hostPageBytes()) {
        const uint64_t bytes = (needs.size + page - 1) / page * page;
        if (lent && (lent->bytes < bytes || lent->bytes % page || uintptr_t(lent->address) % page))
            return VK_ERROR_INVALID_EXTERNAL_HANDLE;
        void* address = lent ? lent->address
                             : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED)
            return VK_ERROR_OUT_OF_HOST_MEMORY;
        pages = {address, lent ? lent->bytes : bytes, lent != nullptr};
        bits &= device.hostMemoryTypes(address);
        imported.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
        imported.pHostPointer = address;
        allocation.allocationSize = bytes;
        allocation.pNext = &imported;
    }
    type = device.memoryType(bits, wanted);
    if (type == UINT32_MAX && !(wanted & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT))
        type = device.memoryType(bits, 0);
    allocation.memoryTypeIndex = type;
    return type == UINT32_MAX ? VK_ERROR_OUT_OF_DEVICE_MEMORY
                              : vkAllocateMemory(device.device(), &allocation, nullptr, &memory);
}

void freePages(VulkanHostPages& pages)
{
    if (pages.address && !pages.lent)
        munmap(pages.address, pages.bytes);
    pages = {};
}

// Chained into a buffer's or image's description where its memory is to be the host's.
template <class Info>
Info hostMemoryInfo(VkStructureType type, const void* next)
{
    Info info = vulkanInfo<Info>(type, const_cast<void*>(next));
    info.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    return info;
}

} // namespace

bool makeVulkanBuffer(const VulkanDevice& device, uint64_t size, VulkanBuffer& out, std::string& reason,
                      const VulkanHostPages* lent)
{
    out = {};
    auto external = hostMemoryInfo<VkExternalMemoryBufferCreateInfo>(
        VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO, nullptr);
    auto info = vulkanInfo<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO,
                                               device.hostPageBytes() ? &external : nullptr);
    info.size = size;
    info.usage = kEveryBufferUse;
    VkResult result = vkCreateBuffer(device.device(), &info, nullptr, &out.buffer);
    if (result != VK_SUCCESS) {
        reason = "a Vulkan buffer of " + std::to_string(size) + " bytes was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device.device(), out.buffer, &needs);
    uint32_t type = UINT32_MAX;
    result = allocate(device, needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                      out.memory, type, out.pages, device.hostPageBytes() ? lent : nullptr);
    void* mapped = nullptr;
    if (result == VK_SUCCESS)
        counted(device, needs.size, type, out);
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
    freePages(buffer.pages);
    buffer = {};
}

bool makeVulkanImage(const VulkanDevice& device, const VkImageCreateInfo& info, VulkanImage& out, std::string& reason)
{
    out = {};
    auto external = hostMemoryInfo<VkExternalMemoryImageCreateInfo>(VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO,
                                                                    info.pNext);
    VkImageCreateInfo described = info;
    if (device.hostPageBytes())
        described.pNext = &external;
    VkResult result = vkCreateImage(device.device(), &described, nullptr, &out.image);
    if (result != VK_SUCCESS) {
        reason = "a Vulkan image was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(device.device(), out.image, &needs);
    uint32_t type = UINT32_MAX;
    result = allocate(device, needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, out.memory, type, out.pages);
    if (result == VK_SUCCESS)
        counted(device, needs.size, type, out);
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
    freePages(image.pages);
    image = {};
}

} // namespace qv::plat::gfx
