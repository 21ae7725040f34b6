#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// The meadow grid laid over the sites, with the city's edge field: per texel an urban
// presence and an urban intensity byte. Texel (i, j) covers world units from
// origin + (i, j) / texelsPerUnit.
struct GroundMeadow {
    float originX = 0;
    float originZ = 0;
    float texelsPerUnit = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> meadow;
    std::vector<uint8_t> urban; // two bytes a texel, row by row: presence, then intensity
    uint32_t cityTexels = 0;
    uint32_t thinTexels = 0;
    uint32_t faintTexels = 0;
    float closedPocketsKm2 = 0;

    // Whether the edge field covers the grid.
    bool hasEdgeField() const { return width > 0 && height > 0 && urban.size() >= uint64_t(width) * height * 2; }
};

} // namespace qv
