#pragma once
// What building the city's structures gives the ground build: the draw boxes of the
// structure meshes and the water left under the motorway's bridges.

#include <cstdint>
#include <vector>

namespace qv {

// One drawn range of the structure meshes' index list with the box it stands in (world units).
struct CityDrawBox {
    uint32_t first = 0;
    uint32_t count = 0;
    float x0 = 0, x1 = 0;
    float y0 = 0, y1 = 0;
    float z0 = 0, z1 = 0;
};

struct CityStructResult {
    std::vector<CityDrawBox> drawBoxes;
    uint32_t bridgeWaterTexels = 0; // water texels under the motorway's bridges
};

} // namespace qv
