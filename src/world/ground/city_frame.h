#pragma once
// What the city's programs read each frame: the City block, the instanced draws of the map
// cells' buildings and cars in groups by distance band and shadow cascade, and the ranges of
// the structure meshes in view and in each cascade.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

constexpr size_t kCityStyles = 8; // the style rows the City block passes

// The City block, row by row as the programs declare it.
struct CityConstants {
    std::array<float, 4> cCtl;
    std::array<std::array<float, 4>, kCityStyles> cStyleA;
    std::array<std::array<float, 4>, kCityStyles> cStyleB;
    std::array<float, 4> cMisc;
    std::array<float, 4> cSun;
    std::array<std::array<float, 4>, 2> cMeadow;
    std::array<std::array<float, 4>, 2> cRoadNet;
};
static_assert(sizeof(CityConstants) == 368);

// One instanced draw of a map cell's buildings or cars; the programs read it as two rows.
struct CityCellDraw {
    float centreX = 0;
    float centreZ = 0;
    float zone = 0; // the cell's zone byte / 255
    float cityKind = 0;
    float firstInstance = 0; // the group's instances before this record
    float instances = 0;
    float base = 0;
    // The kind's first car; in a building record the first of the cell's buildings it draws
    // (0 for the whole cell).
    float firstCar = 0;
};
static_assert(sizeof(CityCellDraw) == 32);

struct CityDrawGroup {
    uint32_t first = 0; // the group's first record
    uint32_t records = 0;
    uint32_t instances = 0;
};

// The groups in their order, and the structure range lists.
enum CityGroup : size_t {
    kCityNear = 0,
    kCityCascade0 = 1, // to 3: the buildings of shadow cascades 0 to 2
    kCityMiddle = 4,
    kCityCars = 5,
    kCityFar = 6,
    kCityGroups = 7
};
enum StructureList : size_t { kStructuresNear = 0, kStructuresFar = 1, kStructuresCascade0 = 2, kStructureLists = 5 };

// A range of the structure meshes' index list: first index, index count.
using IndexRange = std::array<uint32_t, 2>;

} // namespace qv
