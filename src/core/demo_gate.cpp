#include "core/demo_gate.h"

#include "core/car_record.h"
#include "core/demo_title.h"
#include "cpu/bus.h"

namespace qv {

std::vector<uint16_t> demoRaceMap(const Bus& memory, const std::vector<uint16_t>& folderMap)
{
    std::vector<uint16_t> map = folderMap;
    uint32_t at = 0;
    uint32_t gate[2] = {};
    if (!memory.copyOut(DemoTitle::gateWord, &at, 4) || !isRamPointer(at) || !memory.copyOut(at, gate, sizeof gate) ||
        gate[0] >= map.size())
        return map;
    // A map word's kind is its low nine bits.
    constexpr uint16_t kindBits = 0x1FF;
    map[gate[0]] = uint16_t((map[gate[0]] & ~kindBits) | (gate[1] & kindBits));
    return map;
}

} // namespace qv
