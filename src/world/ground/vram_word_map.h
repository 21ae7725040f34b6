#pragma once
// The video memory words the title uploaded inside the watched rectangles, as the scene keeps
// them (by y x 1024 + x), read by position, with the count that advances at each frame whose
// words differ from the last's.

#include <cstdint>
#include <unordered_map>

namespace qv {

class VramWordMap {
public:
    VramWordMap(const std::unordered_map<uint32_t, uint16_t>& words, uint64_t changes)
        : words_(words), changes_(changes)
    {}

    // The word the title put at (x, y); false when the map holds none there.
    [[nodiscard]] bool find(uint32_t x, uint32_t y, uint16_t& word) const;
    uint64_t changes() const { return changes_; }

private:
    const std::unordered_map<uint32_t, uint16_t>& words_;
    uint64_t changes_ = 0;
};

} // namespace qv
