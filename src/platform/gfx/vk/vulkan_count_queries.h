#pragma once
// The executor's counting queries of the device's work: occlusion queries (the samples that
// passed their tests) and pipeline statistics queries (Direct3D 12's eleven counts, in its
// order), each kind a ring of queries begun and ended among the work, outside a rendering,
// and copied into a buffer by the work after them. A device without precise occlusion counts
// or without the statistics of every stage counts none of that kind.

#include "platform/gfx/vk/vulkan_device.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class VulkanSubmissions;

class VulkanCountQueries {
public:
    enum class Kind : uint8_t { Occlusion, Statistics };
    static constexpr uint32_t kOcclusionQueries = 32768;
    static constexpr uint32_t kStatisticsQueries = 256;
    static constexpr uint32_t kStatisticsBytes = 88; // eleven 64-bit counts

    VulkanCountQueries(const VulkanDevice& device, VulkanSubmissions& submissions);
    ~VulkanCountQueries();
    VulkanCountQueries(const VulkanCountQueries&) = delete;
    VulkanCountQueries& operator=(const VulkanCountQueries&) = delete;

    // Makes the rings of the kinds the device counts; false, with the reason, when it counts
    // a kind but its queries cannot be made.
    [[nodiscard]] bool start(std::string& reason);
    bool counts(Kind kind) const { return ring(kind).pool != VK_NULL_HANDLE; }
    // The bytes of one query's answer.
    static uint32_t answerBytes(Kind kind) { return kind == Kind::Occlusion ? 8 : kStatisticsBytes; }

    // Records into `commands` (the open recording's, outside a rendering) the start of a
    // query: its ticket, 0 when the kind is not counted or one of it is still running.
    uint64_t begin(VkCommandBuffer commands, Kind kind);
    // Records its end; a ticket not running in this recording is let be.
    void end(VkCommandBuffer commands, Kind kind, uint64_t ticket);
    // Ends the query still running as the recording closes; it counts the work up to here.
    void endRunning(VkCommandBuffer commands);
    // Records into `commands`, outside a rendering, a copy of the ticket's answer into the
    // buffer at `offset`, once it is counted; false when its query was taken again or is
    // still running.
    [[nodiscard]] bool copy(VkCommandBuffer commands, Kind kind, uint64_t ticket, VkBuffer buffer,
                            uint64_t offset) const;

private:
    struct Ring {
        VkQueryPool pool = VK_NULL_HANDLE;
        uint32_t size = 0;
        uint64_t written = 0;       // tickets handed out
        uint64_t running = 0;       // the ticket begun and not ended, 0 for none
        uint64_t runningSerial = 0; // the recording it began in
    };
    Ring& ring(Kind kind) { return rings_[size_t(kind)]; }
    const Ring& ring(Kind kind) const { return rings_[size_t(kind)]; }
    [[nodiscard]] bool make(Kind kind, std::string& reason);

    const VulkanDevice& device_;
    VulkanSubmissions& submissions_;
    std::array<Ring, 2> rings_{};
};

} // namespace qv::plat::gfx
