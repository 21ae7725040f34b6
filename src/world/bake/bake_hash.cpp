#include "world/bake/bake_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

namespace {

void foldStripe(std::array<uint64_t, 4>& lanes, const uint8_t* stripe)
{
    for (int i = 0; i < 4; ++i)
        lanes[i] = hashLaneRound(lanes[i], hashLaneWord(stripe + 8 * i));
}

} // namespace

void BakeHash::update(const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    total_ += count;
    if (held_ > 0) {
        const size_t take = std::min<size_t>(count, 32 - held_);
        std::memcpy(stripe_.data() + held_, p, take);
        held_ += uint32_t(take);
        p += take;
        count -= take;
        if (held_ < 32)
            return;
        foldStripe(lanes_, stripe_.data());
        held_ = 0;
    }
    for (; count >= 32; p += 32, count -= 32)
        foldStripe(lanes_, p);
    if (count > 0) {
        std::memcpy(stripe_.data(), p, count);
        held_ = uint32_t(count);
    }
}

uint64_t BakeHash::digest() const
{
    uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                 std::rotl(lanes_[3], 18);
    for (uint64_t lane : lanes_) {
        h ^= hashLaneRound(0, lane);
        h = h * hashPrime1 + hashPrime4;
    }
    h += total_;
    for (uint32_t i = 0; i < held_; ++i)
        h = std::rotl(h ^ stripe_[i] * hashPrime5, 11) * hashPrime1;
    h ^= h >> 33;
    h *= hashPrime2;
    h ^= h >> 29;
    h *= hashPrime3;
    h ^= h >> 32;
    return h;
}

} // namespace qv
