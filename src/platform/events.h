#pragma once
// Events that threads wait on: an automatic one clears itself when it releases a waiter
// (one set releases one waiter), a manual one stays set until reset. Timeouts are counted
// on the installed clock.

#include <cstdint>
#include <limits>
#include <span>

namespace qv::plat {

inline constexpr std::int64_t waitForever = std::numeric_limits<std::int64_t>::max();
inline constexpr int waitTimedOut = -1;

class Event {
public:
    enum class Reset { automatic, manual };

    explicit Event(Reset reset, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Whether the event was set within the timeout.
    bool wait(std::int64_t timeoutNs = waitForever);

private:
    friend int waitAny(std::span<Event* const> events, std::int64_t timeoutNs);

    const bool automatic_;
    bool set_; // under the event lock
};

// The index of a set event (the lowest when several are), or waitTimedOut.
int waitAny(std::span<Event* const> events, std::int64_t timeoutNs);

} // namespace qv::plat
