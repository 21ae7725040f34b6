#include "render/capture/byte_map_runs.h"

namespace qv {

void byteMapRuns(const uint8_t* map, std::size_t size, std::vector<uint16_t>& runs)
{
    runs.clear();
    bool set = false;
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && (map[end] != 0) == set)
            ++end;
        std::size_t count = end - at;
        while (count > 65535) {
            runs.push_back(65535);
            runs.push_back(0);
            count -= 65535;
        }
        runs.push_back(uint16_t(count));
        at = end;
        set = !set;
    }
}

} // namespace qv
