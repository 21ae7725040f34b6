#include "platform/gfx/vk/vulkan_device.h"

#include "platform/gfx/vk/vulkan_raster_threads.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv::plat::gfx {

namespace {

// Keeps the Vulkan drivers the loader brought in loaded until the program ends. The loader
// unloads a driver with its last instance, so a renderer switched away and back would load it
// again, and what the driver keeps in its own globals to the end would be left behind by a
// library no longer there (which the sanitizer run reports as leaked from nowhere).
void holdLoadedDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* name = info->dlpi_name;
            // Mesa's drivers are libvulkan_<name>.so; the loader itself is libvulkan.so.1.
            if (name && std::strstr(name, "/libvulkan_"))
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) {
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    }
}

// The rank of a device kind: a GPU of its own first, a software driver last.
int kindRank(VkPhysicalDeviceType type)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 4;
    default: return 3;
    }
}

// The family of one queue that draws, computes and copies; UINT32_MAX when there is none.
uint32_t workFamily(VkPhysicalDevice physical)
{
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    for (uint32_t i = 0; i < count; ++i)
        if ((families[i].queueFlags & (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT)) ==
            (VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT))
            return i;
    return UINT32_MAX;
}

} // namespace

std::string vulkanResultText(VkResult result)
{
    switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "VK_ERROR_OUT_OF_HOST_MEMORY";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "VK_ERROR_OUT_OF_DEVICE_MEMORY";
    case VK_ERROR_INITIALIZATION_FAILED: return "VK_ERROR_INITIALIZATION_FAILED";
    case VK_ERROR_DEVICE_LOST: return "VK_ERROR_DEVICE_LOST";
    case VK_ERROR_LAYER_NOT_PRESENT: return "VK_ERROR_LAYER_NOT_PRESENT";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "VK_ERROR_EXTENSION_NOT_PRESENT";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "VK_ERROR_FEATURE_NOT_PRESENT";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "VK_ERROR_INCOMPATIBLE_DRIVER";
    case VK_ERROR_TOO_MANY_OBJECTS: return "VK_ERROR_TOO_MANY_OBJECTS";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "VK_ERROR_FORMAT_NOT_SUPPORTED";
    case VK_ERROR_INVALID_SHADER_NV: return "VK_ERROR_INVALID_SHADER_NV";
    default: return "Vulkan error " + std::to_string(int(result));
    }
}

bool VulkanDevice::open(std::unique_ptr<VulkanDevice>& out, std::string& reason, const SoftwareRasterThreads& threads)
{
    out.reset();
    std::unique_ptr<VulkanDevice> made(new VulkanDevice);
    uint32_t loaderVersion = 0;
    if (vkEnumerateInstanceVersion(&loaderVersion) != VK_SUCCESS || loaderVersion < VK_API_VERSION_1_3) {
        reason = "the Vulkan loader does not offer Vulkan 1.3";
        return false;
    }
    made->rasterThreads_ = softwareRasterThreadsText(threads);
    auto application = vulkanInfo<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    application.pApplicationName = "quillore";
    application.apiVersion = VK_API_VERSION_1_3;
    auto instanceInfo = vulkanInfo<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    instanceInfo.pApplicationInfo = &application;
    VkResult result = vkCreateInstance(&instanceInfo, nullptr, &made->instance_);
    if (result != VK_SUCCESS) {
        reason = "no Vulkan instance could be made (" + vulkanResultText(result) + ")";
        return false;
    }

    uint32_t count = 0;
    vkEnumeratePhysicalDevices(made->instance_, &count, nullptr);
    std::vector<VkPhysicalDevice> physicals(count);
    vkEnumeratePhysicalDevices(made->instance_, &count, physicals.data());
    int bestRank = 100;
    for (VkPhysicalDevice physical : physicals) {
        VkPhysicalDeviceProperties properties;
        vkGetPhysicalDeviceProperties(physical, &properties);
        const uint32_t family = workFamily(physical);
        if (properties.apiVersion < VK_API_VERSION_1_3 || family == UINT32_MAX)
            continue;
        if (kindRank(properties.deviceType) < bestRank) {
            bestRank = kindRank(properties.deviceType);
            made->physical_ = physical;
            made->family_ = family;
            made->properties_ = properties;
        }
    }
    if (!made->physical_) {
        reason = "no Vulkan device offers Vulkan 1.3 with a queue that draws and computes";
        return false;
    }
    made->name_ = made->properties_.deviceName;
    vkGetPhysicalDeviceMemoryProperties(made->physical_, &made->memory_);

    // Every feature the device has is taken, as a Direct3D device has all of its own.
    auto features13 = vulkanInfo<VkPhysicalDeviceVulkan13Features>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    auto features12 = vulkanInfo<VkPhysicalDeviceVulkan12Features>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES, &features13);
    auto features11 = vulkanInfo<VkPhysicalDeviceVulkan11Features>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES, &features12);
    // Null descriptors stand for Direct3D's null views where the device has them; the
    // extension's robust accesses are left off. A sampler's own border colour is given
    // where the device takes one of any colour without a format.
    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(made->physical_, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> extensions(extensionCount);
    vkEnumerateDeviceExtensionProperties(made->physical_, nullptr, &extensionCount, extensions.data());
    const auto has = [&](const char* name) {
        return std::any_of(extensions.begin(), extensions.end(),
                           [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
    };
    const bool robustness2 = has(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
    const bool borderColours = has(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
    made->memoryBudget_ = has(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);
    auto nulls = vulkanInfo<VkPhysicalDeviceRobustness2FeaturesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT, &features11);
    auto borders = vulkanInfo<VkPhysicalDeviceCustomBorderColorFeaturesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT, &features11);
    auto features = vulkanInfo<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &features11);
    vkGetPhysicalDeviceFeatures2(made->physical_, &features);
    // Each extension's features are asked for apart, and chained in only where they are had.
    std::vector<const char*> enabled;
    void* chain = &features11;
    if (borderColours) {
        auto asked = vulkanInfo<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &borders);
        borders.pNext = nullptr;
        vkGetPhysicalDeviceFeatures2(made->physical_, &asked);
        made->borderColours_ = borders.customBorderColors && borders.customBorderColorWithoutFormat;
        borders.pNext = chain;
        if (made->borderColours_) {
            chain = &borders;
            enabled.push_back(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
        }
    }
    if (robustness2) {
        auto asked = vulkanInfo<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &nulls);
        nulls.pNext = nullptr;
        vkGetPhysicalDeviceFeatures2(made->physical_, &asked);
        nulls.robustBufferAccess2 = nulls.robustImageAccess2 = VK_FALSE;
        made->nullDescriptors_ = nulls.nullDescriptor;
        nulls.pNext = chain;
        if (made->nullDescriptors_) {
            chain = &nulls;
            enabled.push_back(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
        }
    }
    features.pNext = chain;
    // The driver's budget of each heap is read where it tells one.
    if (made->memoryBudget_)
        enabled.push_back(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);
    // llvmpipe's anisotropic sampling loops without end where a triangle reaches the eye
    // (its derivatives are not finite there), which the world's unclipped trees do: its
    // anisotropic samplers filter trilinearly instead.
    auto driver = vulkanInfo<VkPhysicalDeviceDriverProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES);
    auto properties2 = vulkanInfo<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &driver);
    vkGetPhysicalDeviceProperties2(made->physical_, &properties2);
    if (driver.driverID == VK_DRIVER_ID_MESA_LLVMPIPE && features.features.samplerAnisotropy) {
        features.features.samplerAnisotropy = VK_FALSE;
        made->heldBack_ = "anisotropic filtering is off: llvmpipe's anisotropic sampling runs without end on a "
                          "triangle that reaches the eye, so anisotropic samplers filter trilinearly";
    }
    // Memory the executors make is the host's own pages on llvmpipe, which the system gives
    // zeroed and makes resident only as they are written: an image or buffer never written
    // needs no filling, and the slices of an array never drawn into cost nothing.
    auto hostMemory = vulkanInfo<VkPhysicalDeviceExternalMemoryHostPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT);
    const bool hostPages = driver.driverID == VK_DRIVER_ID_MESA_LLVMPIPE &&
                           has(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
    if (hostPages) {
        auto asked = vulkanInfo<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2,
                                                             &hostMemory);
        vkGetPhysicalDeviceProperties2(made->physical_, &asked);
        enabled.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
    }
    if (!features13.dynamicRendering || !features13.synchronization2) {
        reason = "the Vulkan device " + made->name_ + " draws without dynamic rendering";
        return false;
    }
    made->features_ = features.features;
    made->drawIndirectCount_ = features12.drawIndirectCount && features.features.multiDrawIndirect;
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(made->physical_, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(made->physical_, &familyCount, families.data());
    const float period = made->properties_.limits.timestampPeriod;
    if (families[made->family_].timestampValidBits != 0 && features12.hostQueryReset && period > 0.0f)
        made->timestampFrequency_ = uint64_t(1e9 / double(period) + 0.5);

    const float priority = 1.0f;
    auto queueInfo = vulkanInfo<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queueInfo.queueFamilyIndex = made->family_;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    auto deviceInfo = vulkanInfo<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features);
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = uint32_t(enabled.size());
    deviceInfo.ppEnabledExtensionNames = enabled.data();
    result = vkCreateDevice(made->physical_, &deviceInfo, nullptr, &made->device_);
    if (result != VK_SUCCESS) {
        reason = "the Vulkan device " + made->name_ + " could not be opened (" + vulkanResultText(result) + ")";
        return false;
    }
    vkGetDeviceQueue(made->device_, made->family_, 0, &made->queue_);
    if (hostPages) {
        made->hostPointerProperties_ = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
            vkGetDeviceProcAddr(made->device_, "vkGetMemoryHostPointerPropertiesEXT"));
        const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
        if (made->hostPointerProperties_)
            made->hostPageBytes_ = std::max<uint64_t>(hostMemory.minImportedHostPointerAlignment, page);
    }
    holdLoadedDrivers();
    auto cacheInfo = vulkanInfo<VkPipelineCacheCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO);
    result = vkCreatePipelineCache(made->device_, &cacheInfo, nullptr, &made->cache_);
    if (result != VK_SUCCESS) {
        reason = "the Vulkan device " + made->name_ + " gave no pipeline cache (" + vulkanResultText(result) + ")";
        return false;
    }
    out = std::move(made);
    return true;
}

VulkanDevice::~VulkanDevice()
{
    if (device_) {
        vkDeviceWaitIdle(device_);
        vkDestroyPipelineCache(device_, cache_, nullptr);
        vkDestroyDevice(device_, nullptr);
    }
    if (instance_)
        vkDestroyInstance(instance_, nullptr);
}

uint32_t VulkanDevice::hostMemoryTypes(void* address) const
{
    auto properties = vulkanInfo<VkMemoryHostPointerPropertiesEXT>(
        VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT);
    if (!hostPointerProperties_ ||
        hostPointerProperties_(device_, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT, address, &properties) !=
            VK_SUCCESS)
        return 0;
    return properties.memoryTypeBits;
}

uint32_t VulkanDevice::memoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const
{
    for (uint32_t i = 0; i < memory_.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (memory_.memoryTypes[i].propertyFlags & wanted) == wanted)
            return i;
    return UINT32_MAX;
}

VideoMemoryInfo VulkanDevice::memoryFigures(MemorySegment segment) const
{
    auto budgets = vulkanInfo<VkPhysicalDeviceMemoryBudgetPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT);
    auto properties = vulkanInfo<VkPhysicalDeviceMemoryProperties2>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2, &budgets);
    if (memoryBudget_)
        vkGetPhysicalDeviceMemoryProperties2(physical_, &properties);
    VideoMemoryInfo info;
    for (uint32_t heap = 0; heap < memory_.memoryHeapCount; ++heap) {
        const bool local = (memory_.memoryHeaps[heap].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0;
        if (local != (segment == MemorySegment::Local))
            continue;
        info.budget += memoryBudget_ ? budgets.heapBudget[heap] : memory_.memoryHeaps[heap].size;
        info.currentUsage += heapBytes_[heap].load(std::memory_order_relaxed);
    }
    return info;
}

void VulkanDevice::countMemory(uint32_t type, int64_t bytes) const
{
    if (type < memory_.memoryTypeCount)
        heapBytes_[memory_.memoryTypes[type].heapIndex].fetch_add(uint64_t(bytes), std::memory_order_relaxed);
}

} // namespace qv::plat::gfx
