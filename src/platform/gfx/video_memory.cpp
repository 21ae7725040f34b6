#include "platform/gfx/video_memory.h"

#include <algorithm>

namespace qv::plat::gfx {

void AdapterMemory::attach(const VideoMemorySource& source)
{
    std::lock_guard hold(lock_);
    sources_.push_back(&source);
}

void AdapterMemory::detach(const VideoMemorySource& source)
{
    std::lock_guard hold(lock_);
    const auto found = std::find(sources_.begin(), sources_.end(), &source);
    if (found != sources_.end())
        sources_.erase(found);
}

VideoMemoryInfo AdapterMemory::query(MemorySegment segment, uint64_t describedBudget) const
{
    std::lock_guard hold(lock_);
    if (sources_.empty())
        return {describedBudget, 0};
    VideoMemoryInfo info;
    for (const VideoMemorySource* source : sources_) {
        const VideoMemoryInfo one = source->videoMemory(segment);
        info.budget = std::max(info.budget, one.budget);
        info.currentUsage += one.currentUsage;
    }
    return info;
}

} // namespace qv::plat::gfx
