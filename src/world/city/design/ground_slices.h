#pragma once
// The jobs that paint the city's ground slices, each on its own share of rows or city cells.

#include <cstdint>
#include <vector>

namespace qv {

struct CityDesigner;
struct CityPlan;
struct PlanRect;

// Paints oriented rectangles into one slice's class raster (res x res texels of `texel`
// metres from the slice's origin): the texels whose centres lie inside take the class,
// unless `spare` is set and they hold water, the title's asphalt, light paving or grass.
struct SliceRectPainter {
    std::vector<uint8_t>& raster;
    uint32_t res = 0;
    float originX = 0;
    float originZ = 0;
    float texel = 0;

    void paint(const PlanRect& rect, uint8_t cls, bool spare) const;
};

// The sky an open plan cell sees past the raised cells within reach, in eight directions, for
// the plan's rows thread, thread + count, ...
struct SkyVisibilityJob {
    unsigned thread = 0;
    unsigned count = 1;
    const CityPlan& plan;
    const std::vector<float>& raise;
    uint32_t reachCells = 1;
    std::vector<float>& sky;

    void run() const;
};

// The class and sky rasters of the city cells thread, thread + count, ... into the plan's
// slices.
struct GroundSliceJob {
    unsigned thread = 0;
    unsigned count = 1;
    const CityPlan& plan;
    const CityDesigner& designer;
    float cellMetres = 0;
    float pathWidth = 0;
    std::vector<uint8_t>& slices;
    const std::vector<float>& sky;

    void run() const;
    [[nodiscard]] uint8_t townClass(float x, float z) const;
};

} // namespace qv
