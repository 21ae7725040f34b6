#pragma once
// The composite's film curves on the CPU, as the presentation self-test checks the GPU's
// against them: 3 Khronos PBR Neutral with display encoding, 2 AgX punchy, any other AgX.

#include <array>
#include <cstdint>

namespace qv {

// The display colour (0 to 1) of a linear colour under the curve; negative channels count as 0.
std::array<float, 3> filmCurve(int32_t curve, std::array<float, 3> colour);

} // namespace qv
