#pragma once
// The demo race's gate as the demo keeps it (struct Gate of tests/guest/demo/demo.h): the
// map cell of its ground the race rewrites during the race, and the kind it gives it.

#include <cstdint>
#include <vector>

namespace qv {

class Bus;

// The race's map: the folder's map with the race's gate cell in the kind the race gives it
// (the kind in the word's low nine bits, the folder's other bits kept); the folder's map
// unchanged before the race or when the gate names no cell of it.
std::vector<uint16_t> demoRaceMap(const Bus& memory, const std::vector<uint16_t>& folderMap);

} // namespace qv
