#include "platform/gfx/vk/vulkan_work_watch.h"

#include "platform/gfx/vk/vulkan_submissions.h"

namespace qv::plat::gfx {

void VulkanWorkWatch::after(uint64_t serial, bool done, std::function<void()> then)
{
    std::unique_lock hold(lock_);
    if (done && due_.empty() && running_ == 0) {
        hold.unlock();
        then();
        return;
    }
    due_.emplace_back(serial, std::move(then));
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_all();
}

void VulkanWorkWatch::run()
{
    std::unique_lock hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return !due_.empty() || stopping_; });
        if (due_.empty())
            return;
        auto [serial, then] = std::move(due_.front());
        due_.pop_front();
        ++running_;
        hold.unlock();
        submissions_.awaitDone(serial);
        then();
        hold.lock();
        --running_;
    }
}

void VulkanWorkWatch::drain()
{
    {
        std::lock_guard hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard hold(lock_);
    stopping_ = false;
}

size_t VulkanWorkWatch::waiting()
{
    std::lock_guard hold(lock_);
    return due_.size() + running_;
}

} // namespace qv::plat::gfx
