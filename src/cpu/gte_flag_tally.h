#pragma once

#include <cstdint>
#include <unordered_map>

namespace qv {

// Reads of the GTE's FLAG counted by the command site that read it: the key is the
// site's address in the upper 32 bits and FLAG (bits 0 to 11 clear) in the lower.
struct GteFlagTally {
    std::unordered_map<uint64_t, uint64_t> counts;
};

} // namespace qv
