#pragma once

#include <cstdint>
#include <exception>

namespace qv::rec {

// Lifted code recursed until the host stack came within 64 KiB of its end. Every guest
// call is a host call, so this is how a runaway guest recursion ends.
struct HostStackExhausted : std::exception {
    HostStackExhausted(uint32_t target, uint64_t depth) : target(target), depth(depth) {}
    const char* what() const noexcept override { return "the host stack is exhausted"; }

    // The guest address being dispatched; 0 from the slice routine.
    uint32_t target;
    // Bytes of host stack between the guard's first frame and the frame that tripped.
    uint64_t depth;
};

// Throws HostStackExhausted when the calling thread's stack is within 64 KiB of its end.
void checkHostStack(uint32_t target);

} // namespace qv::rec
