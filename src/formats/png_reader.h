#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The most RGBA bytes a decoded picture may take: 8192 x 8192 pixels. A larger picture is
// refused before anything is reserved, so a small file cannot ask for gigabytes.
constexpr uint64_t kPngDecodedBudget = uint64_t(256) << 20;

// Decodes a PNG held in memory (8 bits a channel, not interlaced; grey, RGB, palette,
// grey+alpha, RGBA) into width x height RGBA bytes, rows from the top, within
// kPngDecodedBudget. On failure `error`, when given, is `name` + ": " + a short sentence,
// and width and height are left alone.
bool readPng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& rgba, uint32_t& width,
             uint32_t& height, std::string* error);

// Reads the file whole and decodes it with the path as its name.
bool readPngFile(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                 std::string* error);

} // namespace qv
