#pragma once
// The course objects' trails and lights made into the world's glows: vapour trails, the
// ribbon, searchlights over the road and sweeping beams.

#include <array>
#include <cstdint>
#include <vector>

#include "core/car_lamps.h"
#include "core/title_world.h"

namespace qv {

// A point of the trail table, in eighths of a course unit.
using TrailPoint = std::array<int64_t, 3>;
using Rgb = std::array<uint8_t, 3>;

// 20 points; slot 0..2.
void addVapourTrail(const std::vector<TrailPoint>& points, uint32_t slot, uint16_t row, bool behindAll,
                    const EffectContext& context, std::vector<WorldGlow>& glows);
// 40 points; the object's position in course units.
void addRibbon(const std::vector<TrailPoint>& points, const Rgb& colour, const std::array<int32_t, 3>& object,
               const EffectContext& context, std::vector<WorldGlow>& glows);

// A stretch of road: its edge points and origin in quarters of a course unit, its height in
// course units.
struct RoadSection {
    std::array<int16_t, 2> edgeA = {};
    std::array<int16_t, 2> edgeB = {};
    int16_t originX = 0;
    int16_t originZ = 0;
    int16_t height = 0;
};
// The section under the course point X, Z by the grid's 1024 hints; -1 without sections.
int32_t sectionAt(const std::vector<RoadSection>& sections, const std::vector<int16_t>& grid, int32_t x, int32_t z);

using LocalPoint = std::array<int32_t, 3>;
// A polygon of 3 or 4 points in quarters of a course unit about the object.
void addGlowPolygon(const EffectContext& context, const std::vector<LocalPoint>& points,
                    const std::array<Rgb, 4>& colours, std::vector<WorldGlow>& glows);
void addSearchlight(int32_t tick, int32_t variety, int32_t depth, const EffectContext& context,
                    std::vector<WorldGlow>& glows);

// A world triangle's points are in eighths of a course unit and sort at a fixed depth; the
// others are local points like a searchlight's.
enum class BeamPlace { local, world };
void addBeamTriangle(const EffectContext& context, BeamPlace place, const std::array<LocalPoint, 3>& points,
                     const Rgb& colour, std::vector<WorldGlow>& glows);
// distance in sixteenths of a course unit; the object's position in course units.
void addSweepingBeams(int32_t distance, int32_t angleWord, int32_t variety, const std::array<int32_t, 3>& object,
                      const EffectContext& context, std::vector<WorldGlow>& glows);

} // namespace qv
