#include "platform/thread_cycles.h"

#include <time.h>

namespace qv::plat {

uint64_t threadCycles()
{
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return uint64_t(now.tv_sec) * 1'000'000'000u + uint64_t(now.tv_nsec);
}

} // namespace qv::plat
