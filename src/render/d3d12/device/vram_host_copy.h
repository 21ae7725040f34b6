#pragma once
// The host's copy of the console's video memory that the scan-out uploads: 1024×512
// 16-bit words, and the rectangle changed since the last upload.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class VramHostCopy {
public:
    static constexpr uint32_t width = 1024;
    static constexpr uint32_t height = 512;

    struct Changed {
        uint32_t x0 = 0; // x1 and y1 exclusive; empty when x0 is not below x1
        uint32_t y0 = 0;
        uint32_t x1 = 0;
        uint32_t y1 = 0;
    };

    VramHostCopy() : words_(size_t(width) * height) {}

    // Writes the rows of `source` (width × height words, row after row) at (x, y), wrapping
    // at the memory's edges as the console does; a write that wraps marks the whole memory
    // changed.
    void writeVramWords(uint32_t x, uint32_t y, uint32_t w, uint32_t h, const uint16_t* source);
    uint16_t at(uint32_t x, uint32_t y) const { return words_[size_t(y % height) * width + x % width]; }
    const std::vector<uint16_t>& words() const { return words_; }
    const Changed& changed() const { return changed_; }
    // The upload took the changed rectangle.
    void clearChanged() { changed_ = {}; }

private:
    std::vector<uint16_t> words_;
    Changed changed_;
};

} // namespace qv
