#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// tools/ground_fixture.py's ground folder, written once for the test program; empty when
// the tool failed. Tests that change its files work on a copy.
const std::string& generatedGroundFolder();
// Copies the generated folder to `folder`; true when there was one to copy.
bool copyGroundFolder(const std::string& folder);

// The bytes of a kinds.bin holding the given kinds, each a list of vertices (x, y, z) and
// a list of 32-byte quads.
struct KindBytes {
    std::vector<int16_t> vertices; // x, y, z, x, y, z, ...
    std::vector<std::vector<uint8_t>> quads;
};
std::vector<uint8_t> kindsBin(const std::vector<KindBytes>& kinds, uint32_t version = 1);

} // namespace qv::test
