// The Direct3D 12 executor's timestamps: the device's clock written among the lists' work,
// and resolved into a buffer by the work itself, which the host reads as any bytes the work
// wrote; the counting queries resolve through the same copy of answers.
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/gfx/vk/vulkan_submissions.h"
#include "platform/gfx/vk/vulkan_timestamps.h"

namespace qv::plat::gfx {

uint64_t VulkanD3d12Executor::timestampFrequency() const
{
    return timestamps_->frequency();
}

uint64_t VulkanD3d12Executor::writeTimestamp()
{
    std::lock_guard hold(lock_);
    // Nothing recorded since the last stamp: the same instant.
    if (lastStamp_.ticket != 0 && lastStamp_.calls == calls_ && lastStamp_.serial == submissions_->serial() &&
        timestamps_->recordingOf(lastStamp_.ticket) != 0)
        return lastStamp_.ticket;
    // A clear held is work before the stamp.
    recordHeldClears();
    const VkCommandBuffer commands = bindingRecording();
    // A device that draws on the CPU reads a stamp when its rasterising threads reach it among
    // the work drawn with it, the work recorded after it too, unless the stamp is the last of
    // that work: at the top of the pipe with the rendering ended and a barrier right after it,
    // it reads once the work before it is drawn and before any after. The barriers waiting
    // for the next work serve, else one of the stamp's own.
    if (!device_->cpu()) {
        const uint64_t ticket = timestamps_->write(commands);
        lastStamp_ = {ticket, submissions_->serial(), calls_};
        return ticket;
    }
    const uint64_t ticket = timestamps_->write(commands, VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT);
    if (ticket != 0) {
        const bool barriersWait = !waiting_.empty();
        closeRendering();
        if (!barriersWait)
            recordExecutionBarrier(commands);
    }
    lastStamp_ = {ticket, submissions_->serial(), calls_};
    return ticket;
}

bool VulkanD3d12Executor::resolveTimestamps(const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                            uint64_t offset)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (!buffer.isBuffer() || offset > buffer.memory().byteSize() ||
        tickets.size() * 8 > buffer.memory().byteSize() - offset)
        return false;
    for (const uint64_t ticket : tickets)
        if (ticket != 0 && timestamps_->recordingOf(ticket) == 0)
            return false;
    return copyAnswers(buffer, [&](VkCommandBuffer commands, VkBuffer to) {
        for (size_t i = 0; i < tickets.size(); ++i)
            if (tickets[i] != 0 && !timestamps_->copy(commands, tickets[i], to, offset + i * 8))
                return false;
        return true;
    });
}

bool VulkanD3d12Executor::copyAnswers(D3d12Resource& buffer,
                                      const std::function<bool(VkCommandBuffer, VkBuffer)>& copies)
{
    std::string reason;
    Tracked* t = prepare(buffer, reason);
    if (!t)
        return false;
    const VulkanScope copy{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    ownUse(*t, VK_IMAGE_LAYOUT_GENERAL, copy);
    const bool made = copies(recording(), t->buffer.buffer);
    ownUseDone(*t, VK_IMAGE_LAYOUT_GENERAL, copy);
    submissions_->markUsed();
    // The buffer holds the host's bytes and the copies now; the memory takes them when read.
    t->newer = true;
    t->uploaded = buffer.memory().writeCount();
    return made;
}

} // namespace qv::plat::gfx
