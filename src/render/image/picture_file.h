#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Width x height words 0xAARRGGBB, rows from the top, as the bytes of a PNG when the name
// ends in ".png" (any case) and of a BMP otherwise; 32 bits keeps the alpha byte, any other
// value writes three bytes a pixel. False, with the reason, for fewer pixels than the sides
// say or a picture no file can hold.
[[nodiscard]] bool encodePicture(const std::string& name, const std::vector<uint32_t>& pixels, uint32_t width,
                                 uint32_t height, int bits, std::string& bytes, std::string& reason);

// Encodes the picture and writes it whole through a temporary that is renamed over the
// path: a write cut short leaves the earlier file or none. False, with the reason, when the
// picture cannot be encoded or any write, the flush or the close fails.
[[nodiscard]] bool writePicture(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width,
                                uint32_t height, int bits, std::string& reason);

} // namespace qv
