#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The boot path a SYSTEM.CNF names after "cdrom:", without leading slashes and without
// its version suffix's line end; empty when it names none.
std::string bootPathFromSystemCnf(const std::vector<uint8_t>& bytes);

} // namespace qv
