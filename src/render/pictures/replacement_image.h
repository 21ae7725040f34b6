#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// A decoded replacement texture: width x height values 0xAARRGGBB, rows from the top.
struct ReplacementImage {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

} // namespace qv
