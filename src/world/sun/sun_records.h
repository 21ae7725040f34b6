#pragma once
#include "world/stage/sun_profile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace qv {

// The sun's fitted sprite profiles, each stored once under its hash. Stored profiles never
// move and are never removed, so a sun light may point into the store for as long as the
// store lives.
struct SunRecords {
    // The stored copy of a profile with the same hash, stored first when there is none.
    const SunProfile* find(const SunProfile& profile);

    std::map<uint64_t, SunProfile> profiles;
    size_t count = 0;
    // The sprite made for a draw command, by the command's sequence number.
    std::unordered_map<uint32_t, const SunProfile*> ofCommand;
};

} // namespace qv
