#pragma once
// A fitted sprite profile as the rows of a float table the batch programs sample: its 48
// rings in one row and, in the plain form of a profile with outlines, one row more for
// each of the 64 directions its outlines are traced in.
#include <cstdint>
#include <vector>

namespace qv {

struct SpriteProfile;

// Texels a row, each four floats.
inline constexpr uint32_t kProfileRowTexels = 48;

// Fills `rows` (kProfileRowTexels x 4 floats a row) and gives the row count. Row 0 holds the
// rings' red, green, blue and coverage, the colours multiplied by the coverage unless
// `plain`. In the plain form of a profile with outlines, row 1 + d holds for each outline k
// (texel k) its radius in direction d, its mean radius, the span the outlines cover and the
// outline count.
uint32_t packSpriteProfile(const SpriteProfile& profile, bool plain, std::vector<float>& rows);

} // namespace qv
