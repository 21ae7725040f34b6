#include "app/startup/stop_deadline.h"

#include "platform/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qv {

StopDeadline::~StopDeadline()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        disarmed_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StopDeadline::arm(double seconds, int exitCode)
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, seconds, exitCode] { watch(seconds, exitCode); });
}

void StopDeadline::watch(double seconds, int exitCode)
{
    std::unique_lock<std::mutex> hold(lock_);
    if (ended_.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return disarmed_; }))
        return;
    logLine("stop",
            "the program's end took over %.0f s: it ends here, dropping what it still waited for (the "
            "device's pictures not yet drawn, a build under way)",
            seconds);
    std::fflush(stdout);
    std::fflush(stderr);
    // No exit handler runs: the device and the threads still busy are left to the system.
    std::_Exit(exitCode);
}

} // namespace qv
