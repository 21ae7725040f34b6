// The recordings' staging memory: the blocks a recording takes come back to its slot's next
// recording, three recordings on, and bytes staged there reach the device.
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

} // namespace
} // namespace qv::plat::gfx
