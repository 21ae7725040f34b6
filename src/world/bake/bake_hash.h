#pragma once

#include "base/hash_lanes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

// The running hash of every byte a bake's reader or writer moves; the bake stores its digest
// after the fields. It keeps XXH64's streaming state (seed 0) but its digest is its own: the
// four lanes are merged however few bytes were hashed, and the bytes left over are folded one
// at a time. Stored bakes carry this digest, so no step of it may change.
class BakeHash {
public:
    void update(const void* bytes, size_t count);
    [[nodiscard]] uint64_t digest() const;
    // Every byte hashed so far.
    [[nodiscard]] uint64_t total() const { return total_; }

private:
    std::array<uint64_t, 4> lanes_ = {hashPrime1 + hashPrime2, hashPrime2, 0, 0 - hashPrime1};
    std::array<uint8_t, 32> stripe_{};
    uint32_t held_ = 0;
    uint64_t total_ = 0;
};

} // namespace qv
