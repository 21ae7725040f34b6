#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct StoredMember {
    std::string name;
    std::vector<uint8_t> data;
};

// A ZIP archive of the members stored as they are (no compression), in the order given.
std::vector<uint8_t> storeZip(const std::vector<StoredMember>& members);

} // namespace qv
