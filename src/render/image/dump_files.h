#pragma once

// The files the pictures read back for `renderer info` are written as: a colour PPM (P6), a
// grey PGM (P5) and raw bytes, each whole or not at all; false when the file cannot be
// written, or when fewer pixels are given than the picture's size holds.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qv {

// Bytes 0, 1 and 2 of each of width × height pixels of four bytes, rows top first.
[[nodiscard]] bool writeRgbPpm(const std::filesystem::path& path, uint32_t width, uint32_t height,
                               const std::vector<uint8_t>& pixels);
// One byte a pixel.
[[nodiscard]] bool writeGreyPgm(const std::filesystem::path& path, uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& pixels);
[[nodiscard]] bool writeRaw(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace qv
