#pragma once
// The trees' instance buffer holds four cull buckets one after another: near, intermediate,
// shadowed impostors and beyond.

#include <array>
#include <cstdint>

namespace qv {

constexpr std::array<uint32_t, 4> kBucketCap = {262144, 262144, 262144, 393216};

// The first tree slot of bucket n (0..4; 4 gives the buffer's whole size).
constexpr uint32_t treeBucketBase(uint32_t bucket)
{
    uint32_t base = 0;
    for (uint32_t i = 0; i < bucket && i < kBucketCap.size(); ++i)
        base += kBucketCap[i];
    return base;
}

static_assert(treeBucketBase(4) == 1179648);

} // namespace qv
