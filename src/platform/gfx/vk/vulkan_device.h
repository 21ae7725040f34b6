#pragma once
// The Vulkan device the executor runs on, over the system's Vulkan loader: an instance of
// Vulkan 1.3, the first device that has it with one queue for drawing, computing and
// copying (a GPU before a software driver), every feature the device has (and null
// descriptors and samplers' own border colours where it has them), and the pipeline cache
// the device's pipelines share. It counts the memory its buffers and images hold.

#include "platform/gfx/video_memory.h"
#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::plat::gfx {

class VulkanDevice {
public:
    // False, with the reason, when the loader, an instance or a device of Vulkan 1.3 is missing.
    // `threads`: what the program named of lavapipe's rasterising threads, which the device
    // tells.
    [[nodiscard]] static bool open(std::unique_ptr<VulkanDevice>& out, std::string& reason,
                                   const SoftwareRasterThreads& threads = {});
    ~VulkanDevice();
    VulkanDevice(const VulkanDevice&) = delete;
    VulkanDevice& operator=(const VulkanDevice&) = delete;

    VkDevice device() const { return device_; }
    VkQueue queue() const { return queue_; }
    uint32_t queueFamily() const { return family_; }
    VkPipelineCache pipelineCache() const { return cache_; }
    // "llvmpipe (LLVM 15.0.6, 256 bits)": for the log.
    const std::string& name() const { return name_; }
    // Whether the device draws on the host's CPU (lavapipe): its work costs the host's cores.
    bool cpu() const { return properties_.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU; }
    const VkPhysicalDeviceLimits& limits() const { return properties_.limits; }
    // Whether the device draws into colour (or depth) targets with that many samples: lavapipe
    // draws with 1 and 4 only, and takes an image of 8 without a word, then draws nothing into it.
    bool drawsWithSamples(bool depth, uint32_t sampleCount) const
    {
        const VkSampleCountFlags counts = depth ? properties_.limits.framebufferDepthSampleCounts
                                                : properties_.limits.framebufferColorSampleCounts;
        return sampleCount != 0 && (sampleCount & (sampleCount - 1)) == 0 && (counts & sampleCount) != 0;
    }
    const VkPhysicalDeviceFeatures& features() const { return features_; }
    // Ticks a second of the queue's timestamps (1e9 over the device's nanoseconds a tick);
    // 0 when the queue keeps none or its queries cannot be reset from the host.
    uint64_t timestampFrequency() const { return timestampFrequency_; }
    // Whether descriptors may be written with no image or buffer: reads give zeros and
    // writes go nowhere.
    bool nullDescriptors() const { return nullDescriptors_; }
    // Whether indirect draws take their count from a buffer on the device.
    bool drawIndirectCount() const { return drawIndirectCount_; }
    // Whether a sampler may be given a border of any colour (no format named).
    bool borderColours() const { return borderColours_; }
    // What of the device's own is left unused because it fails on this device, and why;
    // empty when nothing is.
    const std::string& heldBack() const { return heldBack_; }
    // How many threads lavapipe rasterises on and why (vulkan_raster_threads.h): for the log
    // of a device that draws on the CPU.
    const std::string& rasterThreads() const { return rasterThreads_; }
    // The page size of host memory the device takes in as its own (VK_EXT_external_memory_host);
    // 0 when it takes none. Only llvmpipe's is taken: it lays every image's texels out in
    // plain memory, so pages the system gives zeroed hold zero texels as well as zero bytes.
    uint64_t hostPageBytes() const { return hostPageBytes_; }
    // The memory types host memory at the address may be taken in as; 0 when none.
    uint32_t hostMemoryTypes(void* address) const;
    // A memory type among the bits with the properties; UINT32_MAX when there is none.
    uint32_t memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const;
    // What the device's buffers and images hold of its own heaps (local) or of the others,
    // and the budget there: the driver's where it tells one (VK_EXT_memory_budget), else
    // the heaps' sizes.
    VideoMemoryInfo memoryFigures(MemorySegment segment) const;
    // An allocation of the memory type made (bytes above 0) or let go (below 0).
    void countMemory(uint32_t type, int64_t bytes) const;

private:
    VulkanDevice() = default;

    VkInstance instance_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    uint32_t family_ = 0;
    VkPipelineCache cache_ = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties_{};
    VkPhysicalDeviceFeatures features_{};
    VkPhysicalDeviceMemoryProperties memory_{};
    bool nullDescriptors_ = false;
    bool drawIndirectCount_ = false;
    bool borderColours_ = false;
    bool memoryBudget_ = false;
    uint64_t timestampFrequency_ = 0;
    uint64_t hostPageBytes_ = 0;
    PFN_vkGetMemoryHostPointerPropertiesEXT hostPointerProperties_ = nullptr;
    // The bytes allocated in each heap: a count kept beside the device, not its state.
    mutable std::array<std::atomic<uint64_t>, VK_MAX_MEMORY_HEAPS> heapBytes_{};
    std::string name_;
    std::string heldBack_;
    std::string rasterThreads_;
};

// A Vulkan description of the type, zeroed, with its structure type and chain set.
template <class T>
T vulkanInfo(VkStructureType type, void* next = nullptr)
{
    T info{};
    info.sType = type;
    info.pNext = next;
    return info;
}

// "VK_ERROR_OUT_OF_DEVICE_MEMORY" and the like, for reasons.
std::string vulkanResultText(VkResult result);

} // namespace qv::plat::gfx
