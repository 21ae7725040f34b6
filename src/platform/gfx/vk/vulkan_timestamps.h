#pragma once
// The executor's clock of the device's work: writes of the device's timestamp counter
// recorded among the work, into a ring of queries, each read once the recording that wrote
// it is done. A device whose queue keeps no timestamps, or that cannot reset queries from
// the host, gives a clock that takes none.
//
// The ticks are read from memory the host sees, where the recording copies them as it
// closes: asking the device's queries instead waits, on lavapipe, for whatever work its
// queue runs then, so a frame's clock read would wait for the next frame's drawing.

#include "platform/gfx/vk/vulkan_device.h"
#include "platform/gfx/vk/vulkan_memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class VulkanSubmissions;

class VulkanTimestamps {
public:
    static constexpr uint32_t kQueries = 4096;

    VulkanTimestamps(const VulkanDevice& device, VulkanSubmissions& submissions);
    ~VulkanTimestamps();
    VulkanTimestamps(const VulkanTimestamps&) = delete;
    VulkanTimestamps& operator=(const VulkanTimestamps&) = delete;

    // Makes the ring of queries where the device keeps timestamps; false, with the reason,
    // when it keeps them but the queries cannot be made.
    [[nodiscard]] bool start(std::string& reason);
    // Ticks a second of the timestamps read; 0 when the clock takes none.
    uint64_t frequency() const { return pool_ ? device_.timestampFrequency() : 0; }

    // Records into `commands` (the open recording's) a write of the counter at the stage
    // (once the work recorded before it is done at that stage); the ticket that reads it, 0
    // when none can be taken (no clock, or the ring's query still waits for a read in the
    // open recording).
    uint64_t write(VkCommandBuffer commands, VkPipelineStageFlags2 stage = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT);
    // The recording that holds the ticket's write; 0 when the ring has taken its query for
    // a newer one.
    uint64_t recordingOf(uint64_t ticket) const;
    // Records into `commands`, outside a rendering, the copies of the ticks written since
    // the last call into the memory read() reads; the recording's last work.
    void keepWritten(VkCommandBuffer commands);
    // The ticket's ticks, once its recording (closed by keepWritten) is done; false when its
    // query was taken again or its ticks were never kept.
    [[nodiscard]] bool read(uint64_t ticket, uint64_t& ticks) const;
    // Records into `commands`, outside a rendering, a copy of the ticket's ticks (8 bytes)
    // into the buffer at `offset`, once they are written; false when its query was taken again.
    [[nodiscard]] bool copy(VkCommandBuffer commands, uint64_t ticket, VkBuffer buffer, uint64_t offset) const;

private:
    const VulkanDevice& device_;
    VulkanSubmissions& submissions_;
    VkQueryPool pool_ = VK_NULL_HANDLE;
    std::vector<uint64_t> recordings_; // by query: the recording of its newest write
    uint64_t written_ = 0;             // tickets handed out
    uint64_t kept_ = 0;                // tickets whose ticks are copied into `ticks_`
    VulkanBuffer ticks_;               // by query, the ticks copied at a recording's close
};

} // namespace qv::plat::gfx
