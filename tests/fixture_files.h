#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// Runs tools/image_fixtures.py with the arguments; true when it exits 0.
bool runImageFixtures(const std::string& arguments);

std::vector<uint8_t> fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace qv::test
