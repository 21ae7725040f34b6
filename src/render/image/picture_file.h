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
// Width x height words 0xAARRGGBB as red, green and blue bytes (and alpha with 4 channels),
// row after row from the top; empty when there are fewer words than the sides say.
std::vector<uint8_t> channelBytes(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                                  uint32_t channels);

// Channel bytes (3 or 4 a pixel, row after row from the top) as a PNG file, written whole
// through a temporary that is renamed over the path. False for another channel count, a
// picture no PNG can hold, or a write that fails; the callers word it.
[[nodiscard]] bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t channels, bool compress);

[[nodiscard]] bool writePicture(const std::string& path, const std::vector<uint32_t>& pixels, uint32_t width,
                                uint32_t height, int bits, std::string& reason);

} // namespace qv
