#pragma once
// The label of a world pass's GPU timing probe, as both backends' ground passes name them.

#include <cstdint>
#include <string>

namespace qv {

// "cascade N", "far" or "near", then " mask", then the name, then " L" and the level when
// the level is 0 or more.
std::string passProbeLabel(bool cascade, bool far, bool mask, uint32_t cascadeIndex, const std::string& name,
                           int level);

} // namespace qv
