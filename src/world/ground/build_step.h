#pragma once
#include <atomic>

namespace qv {

// The name of the step a ground build is running, which other threads read while it runs
// to say what the ground is waiting for. A watcher may override `started`, which the build
// calls on its own thread as each step begins.
class BuildStep {
public:
    virtual ~BuildStep() = default;
    virtual void started(const char* name) { name_.exchange(name); }
    // The last step started, a constant text; null before the first.
    const char* current() const { return name_.load(); }

private:
    std::atomic<const char*> name_{nullptr};
};

} // namespace qv
