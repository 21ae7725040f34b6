#pragma once

#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

// Whether every corner of a face names one of its tile kind's vertices.
inline bool cornersInKind(const TerrainKind& kind, const TerrainQuad& face)
{
    return std::all_of(face.corners.begin(), face.corners.end(),
                       [&](uint8_t corner) { return corner < kind.vertices.size(); });
}

} // namespace qv
