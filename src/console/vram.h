#pragma once

#include <cstdint>
#include <memory>

namespace qv {

// The GPU's video memory: 1024 x 512 16-bit pixels, row-major, zeroed when made. Every
// access by coordinates wraps both of them.
class Vram {
public:
    static constexpr uint32_t width = 1024;
    static constexpr uint32_t height = 512;
    static constexpr uint32_t pixelCount = width * height;

    static constexpr uint32_t index(uint32_t x, uint32_t y) { return (y & 511) << 10 | (x & 1023); }

    uint16_t at(uint32_t x, uint32_t y) const { return block->pixels[index(x, y)]; }
    uint16_t& at(uint32_t x, uint32_t y) { return block->pixels[index(x, y)]; }
    uint16_t operator[](uint32_t i) const { return block->pixels[i]; }
    uint16_t& operator[](uint32_t i) { return block->pixels[i]; }
    const uint16_t* data() const { return block->pixels; }
    uint16_t* data() { return block->pixels; }

private:
    struct alignas(32) Block {
        uint16_t pixels[pixelCount] = {};
    };
    std::unique_ptr<Block> block = std::make_unique<Block>();
};

} // namespace qv
