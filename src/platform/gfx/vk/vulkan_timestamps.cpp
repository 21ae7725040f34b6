#include "platform/gfx/vk/vulkan_timestamps.h"

#include "platform/gfx/vk/vulkan_submissions.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

VulkanTimestamps::VulkanTimestamps(const VulkanDevice& device, VulkanSubmissions& submissions)
    : device_(device), submissions_(submissions)
{}

VulkanTimestamps::~VulkanTimestamps()
{
    // The submissions go first and wait for the work that writes the queries.
    if (pool_)
        vkDestroyQueryPool(device_.device(), pool_, nullptr);
    destroyVulkanBuffer(device_, ticks_);
}

bool VulkanTimestamps::start(std::string& reason)
{
    if (device_.timestampFrequency() == 0)
        return true;
    auto info = vulkanInfo<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = kQueries;
    const VkResult result = vkCreateQueryPool(device_.device(), &info, nullptr, &pool_);
    if (result != VK_SUCCESS) {
        pool_ = VK_NULL_HANDLE;
        reason = "the Vulkan device made no timestamp queries (" + vulkanResultText(result) + ")";
        return false;
    }
    if (!makeVulkanBuffer(device_, uint64_t(kQueries) * 8, ticks_, reason)) {
        vkDestroyQueryPool(device_.device(), pool_, nullptr);
        pool_ = VK_NULL_HANDLE;
        return false;
    }
    recordings_.assign(kQueries, 0);
    return true;
}

uint64_t VulkanTimestamps::write(VkCommandBuffer commands, VkPipelineStageFlags2 stage)
{
    if (!pool_)
        return 0;
    const auto query = uint32_t(written_ % kQueries);
    // The query is reset from the host, so its last write must be done; one still in the
    // open recording cannot be waited for.
    const uint64_t last = recordings_[query];
    if (last != 0 && last == submissions_.serial())
        return 0;
    std::string reason;
    if (last != 0 && submissions_.completed() < last && !submissions_.waitFor(last, reason))
        return 0;
    vkResetQueryPool(device_.device(), pool_, query, 1);
    vkCmdWriteTimestamp2(commands, stage, pool_, query);
    submissions_.markUsed();
    recordings_[query] = submissions_.serial();
    return ++written_;
}

uint64_t VulkanTimestamps::recordingOf(uint64_t ticket) const
{
    if (!pool_ || ticket == 0 || ticket > written_ || written_ - ticket >= kQueries)
        return 0;
    return recordings_[(ticket - 1) % kQueries];
}

void VulkanTimestamps::keepWritten(VkCommandBuffer commands)
{
    // The tickets since the last close lie in the ring in order, at most once round it.
    while (pool_ && kept_ < written_) {
        const auto first = uint32_t(kept_ % kQueries);
        const auto count = uint32_t(std::min<uint64_t>(written_ - kept_, kQueries - first));
        vkCmdCopyQueryPoolResults(commands, pool_, first, count, ticks_.buffer, uint64_t(first) * 8, 8,
                                  VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
        kept_ += count;
    }
}

bool VulkanTimestamps::read(uint64_t ticket, uint64_t& ticks) const
{
    if (recordingOf(ticket) == 0 || ticket > kept_)
        return false;
    std::memcpy(&ticks, ticks_.mapped + (ticket - 1) % kQueries * 8, sizeof ticks);
    return true;
}

bool VulkanTimestamps::copy(VkCommandBuffer commands, uint64_t ticket, VkBuffer buffer, uint64_t offset) const
{
    if (recordingOf(ticket) == 0)
        return false;
    vkCmdCopyQueryPoolResults(commands, pool_, uint32_t((ticket - 1) % kQueries), 1, buffer, offset, 8,
                              VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    return true;
}

} // namespace qv::plat::gfx
