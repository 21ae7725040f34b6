#include "platform/gfx/vk/vulkan_submissions.h"

#include <algorithm>

namespace qv::plat::gfx {

namespace {

// Staging memory is taken in pieces of this size; a larger piece of work gets its own.
constexpr uint64_t kStagingBlock = uint64_t(8) << 20;
constexpr uint32_t kSetsPerPool = 1024;
// A wait that the run's stop may end looks at it this often.
constexpr uint64_t kWaitTurnNs = 20'000'000;
constexpr char kStopping[] = "the run is stopping: the device's work not yet handed over was dropped";

} // namespace

VulkanSubmissions::~VulkanSubmissions()
{
    VkDevice device = device_.device();
    vkDeviceWaitIdle(device);
    for (Slot& slot : slots_) {
        recycle(slot);
        for (VulkanBuffer& buffer : slot.staging)
            destroyVulkanBuffer(device_, buffer);
        for (VkDescriptorPool pool : slot.descriptorPools)
            vkDestroyDescriptorPool(device, pool, nullptr);
        vkDestroyFence(device, slot.fence, nullptr);
        vkDestroyCommandPool(device, slot.pool, nullptr);
    }
    vkDestroySemaphore(device, done_, nullptr);
}

bool VulkanSubmissions::makeSlot(Slot& slot, std::string& reason)
{
    auto poolInfo = vulkanInfo<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    poolInfo.queueFamilyIndex = device_.queueFamily();
    VkResult result = vkCreateCommandPool(device_.device(), &poolInfo, nullptr, &slot.pool);
    auto bufferInfo = vulkanInfo<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    bufferInfo.commandPool = slot.pool;
    bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    bufferInfo.commandBufferCount = 1;
    if (result == VK_SUCCESS)
        result = vkAllocateCommandBuffers(device_.device(), &bufferInfo, &slot.commands);
    auto fenceInfo = vulkanInfo<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    if (result == VK_SUCCESS)
        result = vkCreateFence(device_.device(), &fenceInfo, nullptr, &slot.fence);
    if (result != VK_SUCCESS) {
        reason = "the Vulkan device gave no command buffers (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanSubmissions::start(std::string& reason)
{
    slots_.resize(kFirstSlots);
    for (Slot& slot : slots_)
        if (!makeSlot(slot, reason))
            return false;
    auto counted = vulkanInfo<VkSemaphoreTypeCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO);
    counted.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    auto semaphoreInfo = vulkanInfo<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &counted);
    if (const VkResult result = vkCreateSemaphore(device_.device(), &semaphoreInfo, nullptr, &done_);
        result != VK_SUCCESS) {
        reason = "the Vulkan device gave no count of its work (" + vulkanResultText(result) + ")";
        return false;
    }
    return begin(reason);
}

bool VulkanSubmissions::awaitSlot(Slot& slot)
{
    VkDevice device = device_.device();
    if (!stop_) {
        vkWaitForFences(device, 1, &slot.fence, VK_TRUE, UINT64_MAX);
    } else {
        // Once the run is stopping, the fence is only looked at.
        for (uint64_t turns = 1;; ++turns) {
            const uint64_t turn = stop_->stopped() ? 0 : kWaitTurnNs;
            if (vkWaitForFences(device, 1, &slot.fence, VK_TRUE, turn) != VK_TIMEOUT)
                break;
            if (stop_->stopping(double(turns * kWaitTurnNs) / 1e6))
                return false;
        }
    }
    completed_ = std::max(completed_, slot.serial);
    return true;
}

bool VulkanSubmissions::awaitSlots(uint64_t upTo, std::string& reason)
{
    for (Slot& slot : slots_)
        if (slot.pending && slot.serial <= upTo && !awaitSlot(slot)) {
            reason = kStopping;
            return false;
        }
    return true;
}

bool VulkanSubmissions::begin(std::string& reason)
{
    // A slot whose work still runs when the run began stopping is left to it: the recording
    // goes on in a slot of its own, which is never handed over.
    const bool gaveUp = slots_[current_].pending && !awaitSlot(slots_[current_]);
    if (gaveUp) {
        Slot made;
        if (!makeSlot(made, reason))
            return false;
        slots_.insert(slots_.begin() + ptrdiff_t(current_), std::move(made));
    }
    Slot& slot = slots_[current_];
    recycle(slot);
    slot.serial = nextSerial_++;
    vkResetCommandPool(device_.device(), slot.pool, 0);
    auto info = vulkanInfo<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    const VkResult result = vkBeginCommandBuffer(slot.commands, &info);
    if (result != VK_SUCCESS) {
        reason = "a Vulkan command buffer would not begin (" + vulkanResultText(result) + ")";
        return false;
    }
    if (gaveUp)
        reason = kStopping;
    return !gaveUp;
}

void VulkanSubmissions::recycle(Slot& slot)
{
    if (slot.pending)
        vkResetFences(device_.device(), 1, &slot.fence);
    slot.pending = false;
    slot.used = false;
    for (auto& release : slot.releases)
        release();
    slot.releases.clear();
    // The blocks the recording took are kept for the next, whose pages are then in place
    // already; those it did not take, and the larger pieces, go.
    while (slot.staging.size() > std::max<size_t>(slot.blocksUsed, 1)) {
        destroyVulkanBuffer(device_, slot.staging.back());
        slot.staging.pop_back();
    }
    slot.blocksUsed = 0;
    for (VulkanBuffer& buffer : slot.dedicated)
        destroyVulkanBuffer(device_, buffer);
    slot.dedicated.clear();
    slot.stagingUsed = 0;
    for (VkDescriptorPool pool : slot.descriptorPools)
        vkResetDescriptorPool(device_.device(), pool, 0);
    slot.poolInUse = 0;
}

uint64_t VulkanSubmissions::completed()
{
    for (Slot& slot : slots_)
        if (slot.pending && vkGetFenceStatus(device_.device(), slot.fence) == VK_SUCCESS)
            completed_ = std::max(completed_, slot.serial);
    return completed_;
}

size_t VulkanSubmissions::descriptorPools() const
{
    size_t count = 0;
    for (const Slot& slot : slots_)
        count += slot.descriptorPools.size();
    return count;
}

bool VulkanSubmissions::stage(uint64_t size, VulkanStaging& out, std::string& reason)
{
    Slot& slot = slots_[current_];
    if (size > kStagingBlock) {
        VulkanBuffer own;
        if (!makeVulkanBuffer(device_, size, own, reason))
            return false;
        slot.dedicated.push_back(own);
        out = {own.buffer, 0, own.mapped};
        return true;
    }
    uint64_t offset = (slot.stagingUsed + 255) & ~uint64_t(255);
    if (slot.blocksUsed == 0 || offset + size > kStagingBlock) {
        if (slot.blocksUsed == slot.staging.size()) {
            VulkanBuffer block;
            if (!makeVulkanBuffer(device_, kStagingBlock, block, reason))
                return false;
            slot.staging.push_back(block);
        }
        ++slot.blocksUsed;
        offset = 0;
    }
    slot.stagingUsed = offset + size;
    const VulkanBuffer& block = slot.staging[slot.blocksUsed - 1];
    out = {block.buffer, offset, block.mapped + offset};
    return true;
}

bool VulkanSubmissions::newDescriptorPool(Slot& slot, std::string& reason)
{
    const VkDescriptorPoolSize sizes[] = {
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kSetsPerPool * 8},
        {VK_DESCRIPTOR_TYPE_SAMPLER, kSetsPerPool * 4},
        {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, kSetsPerPool * 2},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kSetsPerPool * 12},        // constant blocks among them
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC, kSetsPerPool * 4}, // root views' constant blocks
        {VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER, kSetsPerPool * 2},
        {VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER, kSetsPerPool * 2},
    };
    auto info = vulkanInfo<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    info.maxSets = kSetsPerPool;
    info.poolSizeCount = uint32_t(std::size(sizes));
    info.pPoolSizes = sizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    const VkResult result = vkCreateDescriptorPool(device_.device(), &info, nullptr, &pool);
    if (result != VK_SUCCESS) {
        reason = "the Vulkan device gave no descriptor pool (" + vulkanResultText(result) + ")";
        return false;
    }
    slot.descriptorPools.push_back(pool);
    return true;
}

bool VulkanSubmissions::descriptorSet(VkDescriptorSetLayout layout, VkDescriptorSet& out, std::string& reason)
{
    Slot& slot = slots_[current_];
    auto info = vulkanInfo<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    for (; slot.poolInUse < slot.descriptorPools.size(); ++slot.poolInUse) {
        info.descriptorPool = slot.descriptorPools[slot.poolInUse];
        if (vkAllocateDescriptorSets(device_.device(), &info, &out) == VK_SUCCESS)
            return true;
    }
    if (!newDescriptorPool(slot, reason))
        return false;
    info.descriptorPool = slot.descriptorPools.back();
    const VkResult result = vkAllocateDescriptorSets(device_.device(), &info, &out);
    if (result != VK_SUCCESS) {
        reason = "a descriptor set was refused (" + vulkanResultText(result) + ")";
        return false;
    }
    return true;
}

bool VulkanSubmissions::submit(std::string& reason)
{
    Slot& slot = slots_[current_];
    if (stop_ && stop_->stopped()) {
        vkEndCommandBuffer(slot.commands);
        if (!begin(reason))
            return false;
        reason = kStopping;
        return false;
    }
    if (closing_)
        closing_(slot.commands);
    VkResult result = vkEndCommandBuffer(slot.commands);
    auto count = vulkanInfo<VkTimelineSemaphoreSubmitInfo>(VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO);
    count.signalSemaphoreValueCount = 1;
    count.pSignalSemaphoreValues = &slot.serial;
    auto info = vulkanInfo<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO, &count);
    info.commandBufferCount = 1;
    info.pCommandBuffers = &slot.commands;
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &done_;
    if (result == VK_SUCCESS)
        result = vkQueueSubmit(device_.queue(), 1, &info, slot.fence);
    if (result != VK_SUCCESS) {
        reason = "the Vulkan queue refused the frame's work (" + vulkanResultText(result) + ")";
        return false;
    }
    slot.pending = true;
    handedOver_ = slot.serial;
    // The next recording takes the slot after, the oldest, once its work is done; while it is
    // not, a slot of its own goes in before it, up to kMostSlots, so that several handed over
    // in one frame do not wait for each other.
    const size_t next = (current_ + 1) % slots_.size();
    if (slots_[next].pending && slots_.size() < kMostSlots &&
        vkGetFenceStatus(device_.device(), slots_[next].fence) != VK_SUCCESS) {
        Slot made;
        if (!makeSlot(made, reason))
            return false;
        slots_.insert(slots_.begin() + ptrdiff_t(current_ + 1), std::move(made));
    }
    current_ = (current_ + 1) % slots_.size();
    return begin(reason);
}

bool VulkanSubmissions::finish(std::string& reason)
{
    return submit(reason) && awaitSlots(UINT64_MAX, reason);
}

bool VulkanSubmissions::waitFor(uint64_t serial, std::string& reason)
{
    if (serial >= slots_[current_].serial && !submit(reason))
        return false;
    return awaitSlots(serial, reason);
}

void VulkanSubmissions::awaitDone(uint64_t serial) const
{
    auto wait = vulkanInfo<VkSemaphoreWaitInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO);
    wait.semaphoreCount = 1;
    wait.pSemaphores = &done_;
    wait.pValues = &serial;
    // A lost device ends the wait with an error: its work is then over all the same.
    static_cast<void>(vkWaitSemaphores(device_.device(), &wait, UINT64_MAX));
}

void recordFullBarrier(VkCommandBuffer commands)
{
    auto memory = vulkanInfo<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
    memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    memory.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    memory.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    auto dependency = vulkanInfo<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &memory;
    vkCmdPipelineBarrier2(commands, &dependency);
}

void recordExecutionBarrier(VkCommandBuffer commands)
{
    auto memory = vulkanInfo<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
    memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    memory.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    auto dependency = vulkanInfo<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &memory;
    vkCmdPipelineBarrier2(commands, &dependency);
}

void recordToGeneral(VkCommandBuffer commands, VkImage image, VkImageAspectFlags aspects)
{
    auto toGeneral = vulkanInfo<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    toGeneral.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    toGeneral.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    toGeneral.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    toGeneral.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    toGeneral.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    toGeneral.srcQueueFamilyIndex = toGeneral.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toGeneral.image = image;
    toGeneral.subresourceRange = {aspects, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    auto dependency = vulkanInfo<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &toGeneral;
    vkCmdPipelineBarrier2(commands, &dependency);
}

} // namespace qv::plat::gfx
