#pragma once
// The trench buffer: the rectangles of the lines' cut stretches, in which the ground shaders
// draw no ground (a structured buffer of float4, read as cTrench).

#include <array>
#include <vector>

namespace qv {

struct DesignLine;

using TrenchBuffer = std::vector<std::array<float, 4>>;

// Element 0 holds the number of sites, element 1 the bounds of them all; each site has its
// bounds and (first segment element, segment count); then every site's segments, two elements
// each: (x0, z0, x1, z1) and (half width, extension behind, extension past the end, 0), all in
// world units. Without a cut the buffer is two elements of zeros.
void buildTrenchBuffer(const std::vector<DesignLine>& lines, float metresPerUnit, TrenchBuffer& trench);

// Whether the ground at (x, z) lies in the trench, as the shader tests it.
bool inTrench(const TrenchBuffer& trench, float x, float z);

} // namespace qv
