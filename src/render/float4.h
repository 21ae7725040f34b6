#pragma once

#include <array>

namespace qv {

// One register of a shader's constant block.
using Float4 = std::array<float, 4>;

} // namespace qv
