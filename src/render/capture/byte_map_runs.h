#pragma once

// Codes a byte map, in which only zero and not zero matter, as 16-bit run lengths:
// zero bytes first, then set bytes, alternating. A run longer than 65535 is split as
// 65535, 0 (an empty run of the other kind), rest.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Empties runs, keeping its storage, and appends the run lengths of the map.
void byteMapRuns(const uint8_t* map, std::size_t size, std::vector<uint16_t>& runs);

} // namespace qv
