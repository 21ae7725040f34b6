#include "platform/gfx/frame_latency_waitable.h"

#include "platform/clock.h"

namespace qv::plat::gfx {

FrameLatencyWaitable::FrameLatencyWaitable(uint32_t room) : room_(room), limit_(room)
{
    showRoom();
}

void FrameLatencyWaitable::showRoom()
{
    if (room_ > 0)
        hasRoom_.set();
    else
        hasRoom_.reset();
}

bool FrameLatencyWaitable::wait(uint32_t milliseconds)
{
    const int64_t deadline = monotonicNs() + int64_t(milliseconds) * 1'000'000;
    for (;;) {
        {
            std::lock_guard hold(lock_);
            if (room_ > 0) {
                --room_;
                showRoom();
                return true;
            }
        }
        const int64_t left = deadline - monotonicNs();
        if (left < 0 || !hasRoom_.wait(left))
            return false;
    }
}

void FrameLatencyWaitable::signal()
{
    std::lock_guard hold(lock_);
    if (room_ < limit_)
        ++room_;
    showRoom();
}

void FrameLatencyWaitable::setLimit(uint32_t limit)
{
    std::lock_guard hold(lock_);
    if (limit > limit_)
        room_ += limit - limit_;
    limit_ = limit;
    if (room_ > limit_)
        room_ = limit_;
    showRoom();
}

} // namespace qv::plat::gfx
