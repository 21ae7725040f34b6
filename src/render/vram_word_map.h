#pragma once
// The video memory words the title uploaded this frame inside the watched rectangles, by
// position, with a count that advances at each frame whose words differ from the last's.

#include <cstdint>
#include <unordered_map>

namespace qv {

class VramWordMap {
public:
    // The word the title put at (x, y) this frame; false when the map holds none there.
    [[nodiscard]] bool find(uint32_t x, uint32_t y, uint16_t& word) const;
    void put(uint32_t x, uint32_t y, uint16_t word);
    void clear() { words_.clear(); }

    uint64_t changes = 0;

private:
    // 32-bit FNV-1a over the key's four bytes.
    struct KeyHash {
        size_t operator()(uint32_t key) const;
    };
    static uint32_t keyOf(uint32_t x, uint32_t y) { return ((y << 10) & 524287u) | (x & 1023u); }

    std::unordered_map<uint32_t, uint16_t, KeyHash> words_;
};

} // namespace qv
