#pragma once
// The run's stop as the waits for the device's work see it on the thread that made it (the
// game's): such a wait waits in bounded turns and asks between them, told the ms it has
// waited, and gives its work up once the run is stopping. Once asked yes, it stays stopping,
// and every thread sees that; only the owning thread asks.

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace qv::plat::gfx {

class DeviceWaitStop {
public:
    using Ask = std::function<bool(double waitedMs)>;
    explicit DeviceWaitStop(Ask asked) : asked_(std::move(asked)) {}

    // Whether the run is stopping, asking when this is the owning thread.
    bool stopping(double waitedMs)
    {
        if (!stopped() && asked_ && std::this_thread::get_id() == owner_ && asked_(waitedMs))
            stopping_.store(true, std::memory_order_release);
        return stopped();
    }
    // Whether a yes was given, without asking.
    bool stopped() const { return stopping_.load(std::memory_order_acquire); }

private:
    Ask asked_;
    std::thread::id owner_ = std::this_thread::get_id();
    std::atomic<bool> stopping_{false};
};

} // namespace qv::plat::gfx
