#include "console/host_stack.h"

#include <string>

#include "platform/log.h"
#include "platform/os.h"

namespace qv::rec {

namespace {

constexpr std::uintptr_t reserve = 0x10000;

// Kept per thread: the limits belong to the thread that asked for them.
struct GuardState {
    bool asked = false;
    bool known = false;
    std::uintptr_t low = 0;
    std::uintptr_t firstFrame = 0;
};
thread_local GuardState guard;

} // namespace

void checkHostStack(uint32_t target)
{
    volatile char marker = 0;
    const auto frame = reinterpret_cast<std::uintptr_t>(&marker);
    if (!guard.asked) {
        guard.asked = true;
        plat::StackLimits limits;
        std::string reason;
        if (plat::threadStackLimits(limits, reason)) {
            guard.known = true;
            guard.low = limits.low;
            guard.firstFrame = frame;
        } else {
            logLine("rec", "the host stack is not guarded: %s", reason.c_str());
        }
    }
    if (guard.known && frame < guard.low + reserve)
        throw HostStackExhausted(target, guard.firstFrame - frame);
}

} // namespace qv::rec
