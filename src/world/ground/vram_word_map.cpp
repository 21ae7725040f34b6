#include "world/ground/vram_word_map.h"

namespace qv {

bool VramWordMap::find(uint32_t x, uint32_t y, uint16_t& word) const
{
    const auto found = words_.find(((y << 10) & 524287u) | (x & 1023u));
    if (found == words_.end())
        return false;
    word = found->second;
    return true;
}

} // namespace qv
