// The Direct3D 12 executor's counting queries: occlusion and pipeline statistics queries begun
// and ended among the lists' work, and resolved into a buffer by the work itself, which the
// host reads as any bytes the work wrote.
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_count_queries.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/gfx/vk/vulkan_submissions.h"

namespace qv::plat::gfx {

namespace {

VulkanCountQueries::Kind kindOf(D3d12Executor::Count kind)
{
    return kind == D3d12Executor::Count::Occlusion ? VulkanCountQueries::Kind::Occlusion
                                                   : VulkanCountQueries::Kind::Statistics;
}

} // namespace

bool VulkanD3d12Executor::counts(Count kind) const
{
    return counts_ && counts_->counts(kindOf(kind));
}

uint64_t VulkanD3d12Executor::beginCount(Count kind)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (!counts_ || !counts_->counts(kindOf(kind)))
        return 0;
    // A query spans renderings only when it begins outside one.
    return counts_->begin(recording(), kindOf(kind));
}

void VulkanD3d12Executor::endCount(Count kind, uint64_t ticket)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (counts_ && ticket != 0)
        counts_->end(recording(), kindOf(kind), ticket);
}

bool VulkanD3d12Executor::resolveCounts(Count kind, const std::vector<uint64_t>& tickets, D3d12Resource& buffer,
                                        uint64_t offset)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const uint32_t bytes = VulkanCountQueries::answerBytes(kindOf(kind));
    if (!counts_ || !buffer.isBuffer() || offset > buffer.memory().byteSize() ||
        tickets.size() * bytes > buffer.memory().byteSize() - offset)
        return false;
    return copyAnswers(buffer, [&](VkCommandBuffer commands, VkBuffer to) {
        bool whole = true;
        for (size_t i = 0; i < tickets.size(); ++i)
            if (tickets[i] != 0 && !counts_->copy(commands, kindOf(kind), tickets[i], to, offset + i * bytes))
                whole = false;
        return whole;
    });
}

} // namespace qv::plat::gfx
