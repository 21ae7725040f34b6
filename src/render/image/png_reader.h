#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Decodes a PNG held in memory (8 bits a channel, not interlaced; grey, RGB, palette,
// grey+alpha, RGBA) into width x height RGBA bytes, rows from the top. On failure
// `error`, when given, is `name` + ": " + a short sentence, and width and height are
// left alone.
bool readPng(const std::vector<uint8_t>& bytes, const std::string& name, std::vector<uint8_t>& rgba,
             uint32_t& width, uint32_t& height, std::string* error);

// Reads the file whole and decodes it with the path as its name.
bool readPngFile(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& width,
                 uint32_t& height, std::string* error);

} // namespace qv
