#include "cpu/gte_light_setup.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr uint8_t opNcs = 0x1E;
constexpr uint8_t opNct = 0x20;

float materialScale(const LightingBlock& block, int channel)
{
    if (block.command[0] == opNcs || block.command[0] == opNct)
        return 2.0f;
    return float(block.material[channel]) / 128.0f;
}

} // namespace

uint8_t compareLightSetups(const LightingBlock& stored, const LightingBlock& fresh)
{
    uint8_t mask = 0;
    if (!std::equal(std::begin(stored.light), std::end(stored.light), fresh.light))
        mask |= 1;
    if (!std::equal(std::begin(stored.lightColour), std::end(stored.lightColour), fresh.lightColour))
        mask |= 2;
    if (!std::equal(std::begin(stored.back), std::end(stored.back), fresh.back))
        mask |= 4;
    bool material = stored.command[1] != fresh.command[1];
    for (int i = 0; i < 3; ++i)
        material = material || materialScale(stored, i) != materialScale(fresh, i);
    if (material)
        mask |= 8;
    return mask;
}

} // namespace qv
