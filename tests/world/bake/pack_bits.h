#pragma once

// A PackBits packer for the tests' bake files: runs of three or more equal bytes become runs,
// everything else literal pieces, neither longer than 128 bytes.

#include <cstdint>
#include <vector>

namespace qv::test {

inline std::vector<uint8_t> packBits(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = 1;
        while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i])
            ++run;
        if (run >= 3) {
            out.push_back(uint8_t(257 - run));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        size_t literal = 0;
        while (i + literal < bytes.size() && literal < 128) {
            const size_t at = i + literal;
            if (at + 2 < bytes.size() && bytes[at] == bytes[at + 1] && bytes[at] == bytes[at + 2])
                break;
            ++literal;
        }
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + literal));
        i += literal;
    }
    return out;
}

} // namespace qv::test
