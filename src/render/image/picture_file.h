#pragma once

#include <cstdint>

namespace qv {

// Writes width x height words 0xAARRGGBB, rows from the top, as a PNG when the name ends in
// ".png" (any case) and as a BMP otherwise; 32 bits keeps the alpha byte, any other value
// writes three bytes a pixel. False when the file cannot be written.
bool writePicture(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height, int bits);

} // namespace qv
