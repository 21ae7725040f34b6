#include "render/vram_word_map.h"

namespace qv {

size_t VramWordMap::KeyHash::operator()(uint32_t key) const
{
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        hash ^= (key >> (8 * i)) & 0xFFu;
        hash *= 16777619u;
    }
    return hash;
}

bool VramWordMap::find(uint32_t x, uint32_t y, uint16_t& word) const
{
    const auto found = words_.find(keyOf(x, y));
    if (found == words_.end())
        return false;
    word = found->second;
    return true;
}

void VramWordMap::put(uint32_t x, uint32_t y, uint16_t word)
{
    words_[keyOf(x, y)] = word;
}

} // namespace qv
