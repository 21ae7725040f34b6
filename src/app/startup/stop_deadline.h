#pragma once

// A bound on the program's end. Once armed, the waits of the end (the pictures' thread taken
// back, the device's work still queued finished before its release, the world's and the
// stage's builds joined) have that long; past it the program ends at once with the run's exit
// code, dropping what they still waited for. Whatever the run writes is written whole before
// it is armed; bakes and caches are written by a new file renamed, so one cut short leaves
// no half file under its name.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

class StopDeadline {
public:
    StopDeadline() = default;
    // Disarms it: the end came within the bound.
    ~StopDeadline();
    StopDeadline(const StopDeadline&) = delete;
    StopDeadline& operator=(const StopDeadline&) = delete;

    // Starts the bound once; a second arm changes nothing.
    void arm(double seconds, int exitCode);
    // The end has begun: its waits are bounded.
    bool armed() const { return thread_.joinable(); }

private:
    void watch(double seconds, int exitCode);

    std::mutex lock_;
    std::condition_variable ended_;
    bool disarmed_ = false;
    std::thread thread_;
};

} // namespace qv
