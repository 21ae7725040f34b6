#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Runs tools/image_fixtures.py with the arguments; true when it exits 0.
bool runImageFixtures(const std::string& arguments);

std::vector<uint8_t> fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// 8-bit RGB or RGBA pixels, rows from the top, written as a PNG; false when they cannot be
// encoded or written.
bool writePngFile(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels);

} // namespace qv::test
