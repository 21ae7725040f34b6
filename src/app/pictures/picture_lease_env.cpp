#include "app/pictures/picture_lease_env.h"
#include "base/time_units.h"

#include "app/pictures/render_lease.h"
#include "platform/clock.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

} // namespace

int64_t PictureLoop::LeaseEnv::now()
{
    return plat::monotonicNs();
}

bool PictureLoop::LeaseEnv::askedBack()
{
    return lease_.askedBack();
}

bool PictureLoop::LeaseEnv::waitUntil(double deadlineMs, bool spin)
{
    // With spin the kernel wait stops a millisecond short and the rest is spun, so a
    // present lands within a fraction of a millisecond of its moment.
    const double guardMs = spin ? 1.0 : 0.0;
    const double thresholdMs = spin ? 1.2 : 0.0;
    const double remainingMs = deadlineMs - static_cast<double>(now()) / nsPerMs;
    if (remainingMs > thresholdMs) {
        const double sleepMs = std::max(remainingMs - guardMs, 0.0);
        if (lease_.askBackEvent()->wait(static_cast<int64_t>(sleepMs * nsPerMs)))
            return true;
    }
    if (!spin)
        return askedBack();
    while (static_cast<double>(now()) / nsPerMs < deadlineMs) {
        if (askedBack())
            return true;
        pause();
    }
    return askedBack();
}

} // namespace qv
