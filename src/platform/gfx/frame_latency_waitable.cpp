#include "platform/gfx/frame_latency_waitable.h"

#include <chrono>

namespace qv::plat::gfx {

bool FrameLatencyWaitable::wait(uint32_t milliseconds)
{
    std::unique_lock hold(lock_);
    if (!changed_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return room_ > 0; }))
        return false;
    --room_;
    return true;
}

void FrameLatencyWaitable::signal()
{
    {
        std::lock_guard hold(lock_);
        if (room_ < limit_) ++room_;
    }
    changed_.notify_all();
}

void FrameLatencyWaitable::setLimit(uint32_t limit)
{
    {
        std::lock_guard hold(lock_);
        if (limit > limit_) room_ += limit - limit_;
        limit_ = limit;
        if (room_ > limit_) room_ = limit_;
    }
    changed_.notify_all();
}

} // namespace qv::plat::gfx
