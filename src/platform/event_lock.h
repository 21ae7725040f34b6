#pragma once
// The one lock and condition all events share: set, reset and every wait take the lock,
// and every change wakes all waiters to look again. The program has a handful of waiting
// threads, which keeps this cheaper than per-waiter bookkeeping.

#include <condition_variable>
#include <mutex>

namespace qv::plat {

std::mutex& eventMutex();
std::condition_variable& eventWake();

} // namespace qv::plat
