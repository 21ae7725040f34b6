#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// The machine's fingerprint hash: four lanes over 32-byte blocks, then the tail a byte at a
// time. It borrows XXH64's constants and round but is a hash of its own; recordings made by
// one build are checked by another, so its steps must never change.
uint64_t hash64(const void* bytes, size_t length, uint64_t seed);

} // namespace qv
