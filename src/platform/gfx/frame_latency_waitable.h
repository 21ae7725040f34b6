#pragma once
// A swap chain's frame-latency object: a count of frames the chain has room for, raised
// when a present's frame is done and taken by a wait. A waiter sleeps until there is
// room or its time is up.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv::plat::gfx {

class FrameLatencyWaitable {
public:
    explicit FrameLatencyWaitable(uint32_t room) : room_(room), limit_(room) {}

    // Takes one frame's room; false when none came within the time (0: only look).
    bool wait(uint32_t milliseconds);
    // A frame is done: one more frame's room, up to the limit.
    void signal();
    // A new limit; raising it gives the new room at once.
    void setLimit(uint32_t limit);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    uint32_t room_;
    uint32_t limit_;
};

} // namespace qv::plat::gfx
