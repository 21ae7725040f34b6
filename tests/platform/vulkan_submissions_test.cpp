// The recordings' staging memory: the blocks a recording takes come back to its slot's next
// recording, three recordings on, and bytes staged there reach the device. A wait for a slot
// behind work that does not end gives up once the run is stopping, and what is recorded from
// then on never reaches the device.
#include "platform/gfx/vk/vulkan_submissions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qv::plat::gfx {
namespace {

constexpr uint64_t kPiece = uint64_t(6) << 20; // more than half a block: one block each

// Stages the pieces, each left marked with its recording's mark; gives each piece's buffer
// and the mark it held before.
std::vector<VkBuffer> stagePieces(VulkanSubmissions& submissions, int pieces, uint8_t mark,
                                  std::vector<uint8_t>* found = nullptr)
{
    std::vector<VkBuffer> taken;
    for (int i = 0; i < pieces; ++i) {
        VulkanStaging staging;
        std::string reason;
        EXPECT_TRUE(submissions.stage(kPiece, staging, reason)) << reason;
        EXPECT_EQ(staging.offset, 0u);
        taken.push_back(staging.buffer);
        if (found)
            found->push_back(staging.bytes[kPiece - 1]);
        staging.bytes[kPiece - 1] = mark;
    }
    return taken;
}

// Submits, and waits for the work, so that the next recording takes the slot after.
void handOver(VulkanSubmissions& submissions)
{
    std::string reason;
    ASSERT_TRUE(submissions.submit(reason)) << reason;
    ASSERT_TRUE(submissions.waitFor(submissions.handedOver(), reason)) << reason;
}

TEST(VulkanSubmissionsTest, TheBlocksARecordingTookServeItsSlotsNext)
{
    std::unique_ptr<VulkanDevice> device;
    std::string reason;
    ASSERT_TRUE(VulkanDevice::open(device, reason)) << reason;
    VulkanSubmissions submissions(*device);
    ASSERT_TRUE(submissions.start(reason)) << reason;

    const std::vector<VkBuffer> first = stagePieces(submissions, 3, 0xA1);
    handOver(submissions);
    const std::vector<VkBuffer> other = stagePieces(submissions, 1, 0xB2);
    handOver(submissions);
    const std::vector<VkBuffer> third = stagePieces(submissions, 2, 0xBB);
    handOver(submissions);
    // The first slot again: the three blocks it took, in the order it took them, as they were.
    std::vector<uint8_t> marks;
    EXPECT_EQ(stagePieces(submissions, 3, 0xC3, &marks), first);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0xA1, 0xA1, 0xA1}));
    handOver(submissions);
    marks.clear();
    EXPECT_EQ(stagePieces(submissions, 1, 0xD4, &marks), other);
    EXPECT_EQ(marks, std::vector<uint8_t>{0xB2});
    handOver(submissions);
    marks.clear();
    EXPECT_EQ(stagePieces(submissions, 2, 0xE5, &marks), third);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0xBB, 0xBB}));
    handOver(submissions);

    // Bytes staged in a kept block are what a copy on the device reads.
    VulkanStaging staging;
    ASSERT_TRUE(submissions.stage(16, staging, reason)) << reason;
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(staging.bytes, bytes, sizeof bytes);
    VulkanBuffer target;
    ASSERT_TRUE(makeVulkanBuffer(*device, 16, target, reason)) << reason;
    const VkBufferCopy region{staging.offset, 0, 16};
    vkCmdCopyBuffer(submissions.commands(), staging.buffer, target.buffer, 1, &region);
    submissions.markUsed();
    ASSERT_TRUE(submissions.finish(reason)) << reason;
    EXPECT_EQ(std::memcmp(target.mapped, bytes, sizeof bytes), 0);
    destroyVulkanBuffer(*device, target);
}

TEST(VulkanSubmissionsTest, AWaitForAFreeSlotGivesUpOnceTheRunIsStoppingAndLaterWorkIsDropped)
{
    std::unique_ptr<VulkanDevice> device;
    std::string reason;
    ASSERT_TRUE(VulkanDevice::open(device, reason)) << reason;
    VkDevice vk = device->device();
    // The first recording waits for an event only the host sets: every slot stays busy.
    VkEvent gate = VK_NULL_HANDLE;
    const auto gateInfo = vulkanInfo<VkEventCreateInfo>(VK_STRUCTURE_TYPE_EVENT_CREATE_INFO);
    ASSERT_EQ(vkCreateEvent(vk, &gateInfo, nullptr, &gate), VK_SUCCESS);
    VulkanBuffer target;
    ASSERT_TRUE(makeVulkanBuffer(*device, 16, target, reason)) << reason;
    std::memset(target.mapped, 0, 16);
    int asks = 0;
    DeviceWaitStop stop([&asks](double) { return ++asks == 3; });
    {
        VulkanSubmissions submissions(*device);
        submissions.stopWith(&stop);
        ASSERT_TRUE(submissions.start(reason)) << reason;
        vkCmdWaitEvents(submissions.commands(), 1, &gate, VK_PIPELINE_STAGE_HOST_BIT,
                        VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, nullptr, 0, nullptr, 0, nullptr);
        submissions.markUsed();

        bool handed = true;
        int submitted = 0;
        for (; handed && submitted < 16; ++submitted)
            handed = submissions.submit(reason);
        EXPECT_FALSE(handed);
        EXPECT_EQ(reason, "the run is stopping: the device's work not yet handed over was dropped");
        EXPECT_EQ(asks, 3);
        EXPECT_TRUE(stop.stopped());
        // Each of the eight slots holds work handed over, and the next recording waited for
        // the first's slot.
        EXPECT_EQ(submitted, 8);
        const uint64_t handedOver = submissions.handedOver();
        EXPECT_EQ(handedOver, 8u);

        // From then on a recording is dropped and no wait waits for the work still running.
        vkCmdFillBuffer(submissions.commands(), target.buffer, 0, 16, 0x5A5A5A5Au);
        submissions.markUsed();
        reason.clear();
        EXPECT_FALSE(submissions.submit(reason));
        EXPECT_FALSE(reason.empty());
        reason.clear();
        EXPECT_FALSE(submissions.waitFor(handedOver, reason));
        EXPECT_FALSE(reason.empty());
        reason.clear();
        EXPECT_FALSE(submissions.finish(reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(submissions.handedOver(), handedOver);
        EXPECT_EQ(asks, 3);

        // The work handed over ends once the host lets it; the dropped fill never ran.
        ASSERT_EQ(vkSetEvent(vk, gate), VK_SUCCESS);
        vkDeviceWaitIdle(vk);
        EXPECT_EQ(submissions.completed(), handedOver);
        const uint8_t zeros[16] = {};
        EXPECT_EQ(std::memcmp(target.mapped, zeros, sizeof zeros), 0);
    }
    destroyVulkanBuffer(*device, target);
    vkDestroyEvent(vk, gate, nullptr);
}

} // namespace
} // namespace qv::plat::gfx
