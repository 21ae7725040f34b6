#pragma once
// The installed steady clock in milliseconds, for the backend's timings and waits.

#include "platform/clock.h"

namespace qv {

inline double steadyMs()
{
    return double(plat::monotonicNs()) / 1e6;
}

} // namespace qv
