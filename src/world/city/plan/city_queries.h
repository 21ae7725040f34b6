#pragma once
// The small point queries the city build's steps hand to their inner work: the lowest deck
// of the title's city under a point, whether a point lies off every deck and flat surface,
// the title's lowest vertex near a point, its surface in listed cells and the height along
// a path. Points are world units; a result of 1e30 means nothing is there.

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

struct CitySet;
struct TerrainKind;
struct TerrainQuad;
struct TerrainSet;

using PointQuery = std::function<float(float x, float z)>;
using PointAction = std::function<void(float x, float z)>;

// Whether a quad of the title's counts as a surface: a raised face whose corners span a
// quarter of a cell or more.
bool largeFlatQuad(const TerrainKind& kind, const TerrainQuad& quad, float cell);

// The lowest deck line of the city's kind under a point.
PointQuery deckHeight(const TerrainSet& terrain, const CitySet& city, float units);
// Calls the action where no deck and no large flat face of the title's lies under a point.
PointAction outsideDecks(const PointQuery& deck, const TerrainSet& terrain, const PointAction& action);
// The y of the physically lowest vertex of the cell's title kind within 90 m along x and z.
PointQuery titleLowestNear(const TerrainSet& terrain, float units);
// The y of the highest vertex (the smallest y) of the cell's title kind within 90 m along x
// and z: the top of the title's tower at a suspension bridge's tower point.
PointQuery titleTopNear(const TerrainSet& terrain, float units);
// The title's highest large flat face under a point (largeFlatQuad).
PointQuery largeFlatSurface(const TerrainSet& terrain);
// The title's surface under a point in one of the listed cells (ix + iz x columns).
PointQuery surfaceInCells(const TerrainSet& terrain, std::vector<uint32_t> cells);
// The height along the nearest stretch of a path of x, z, height triples; the fallback's
// where the path has fewer than two points.
PointQuery pathHeight(const PointQuery& fallback, std::vector<float> path);

} // namespace qv
