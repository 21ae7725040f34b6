#pragma once
// A swap chain's frame-latency object: a count of frames the chain has room for, raised
// when a present's frame is done and taken by a wait. A waiter sleeps until there is
// room or its time is up, counted on the installed clock; the event is set while there
// is room, for waits on several things at once.

#include "platform/events.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace qv::plat::gfx {

class FrameLatencyWaitable {
public:
    explicit FrameLatencyWaitable(uint32_t room);

    // Takes one frame's room; false when none came within the time (0: only look).
    bool wait(uint32_t milliseconds);
    // A frame is done: one more frame's room, up to the limit.
    void signal();
    // A new limit; raising it gives the new room at once.
    void setLimit(uint32_t limit);
    Event& event() { return hasRoom_; }

private:
    void showRoom(); // under the lock

    std::mutex lock_;
    uint32_t room_;
    uint32_t limit_;
    Event hasRoom_{Event::Reset::manual};
};

// Gives a present's room back once its frame is done: once the work handed to the executor
// so far is (its whenDone runs what it is given then), as a chain's room comes back once its
// present has left the queue, or at once without an executor. A chain gone by then is let be.
template <class Executor>
void giveRoomWhenDone(const std::shared_ptr<FrameLatencyWaitable>& waitable, Executor* executor)
{
    if (!waitable)
        return;
    if (!executor) {
        waitable->signal();
        return;
    }
    executor->whenDone([held = std::weak_ptr(waitable)] {
        if (const auto room = held.lock())
            room->signal();
    });
}

} // namespace qv::plat::gfx
