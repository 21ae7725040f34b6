#pragma once

#include <cstddef>
#include <functional>

namespace qv {

// The machine's hardware thread count, 1 when the system does not say.
unsigned hardwareThreads();

// Calls job(i) once for every i in 0 .. count - 1, in no fixed order, on min(count, 16,
// threads) worker threads (at least one) that take the indexes one at a time from a shared
// counter, and returns when every call has finished. threads is the machine's count unless a
// caller holds the fan-out lower. Every thread started is joined before it returns, also when a
// thread cannot be started or a job throws: the first such exception is then thrown again
// here, after the join, and the indexes not yet taken are left.
void parallelFor(size_t count, const std::function<void(size_t)>& job, unsigned threads = hardwareThreads());

} // namespace qv
