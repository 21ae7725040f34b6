#pragma once

#include <array>

namespace qv {

// One register of a shader's constant block.
using Float4 = std::array<float, 4>;

// A register from values worked out in double precision.
inline Float4 float4Of(double x, double y, double z, double w)
{
    return {float(x), float(y), float(z), float(w)};
}

} // namespace qv
