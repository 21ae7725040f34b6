#pragma once
// What waits on an executor's work handed to the queue (a Direct3D fence's value, say) runs
// once that work is done: at once when it already is, else in turn on a thread of the
// watch's own, which waits on the device's count of finished recordings and never on the
// executor. Everything still waiting has run once drain() returns.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace qv::plat::gfx {

class VulkanSubmissions;

class VulkanWorkWatch {
public:
    explicit VulkanWorkWatch(const VulkanSubmissions& submissions) : submissions_(submissions) {}
    ~VulkanWorkWatch() { drain(); }
    VulkanWorkWatch(const VulkanWorkWatch&) = delete;
    VulkanWorkWatch& operator=(const VulkanWorkWatch&) = delete;

    // Runs `then` once the recording numbered `serial` is done (`done` says it is now), after
    // everything given before it.
    void after(uint64_t serial, bool done, std::function<void()> then);
    // Waits until everything given has run, and ends the thread.
    void drain();
    // What waits still.
    size_t waiting();

private:
    void run();

    const VulkanSubmissions& submissions_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<uint64_t, std::function<void()>>> due_;
    size_t running_ = 0; // taken from due_ and not yet run out
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qv::plat::gfx
