#pragma once
// The city's buildings as the world's rays meet them: the land-use grid is the ground's cell
// grid with the city's kind at each cell as its class (else the one its title kind maps to),
// the kind's b lines its styles, the city's style lines the building kinds and its zones the
// density; the plan's suburb houses are placed beyond the grid's own; each cell's boxes are
// made by landUseBoxes. No built-up map is given, so no box is thinned.

#include "render/d3d12/rays/d3d12_rt_world_worker.h"
#include "render/d3d12/rays/land_use_boxes.h"

namespace qv {

struct CitySet;
struct TerrainGround;
struct TerrainSet;

LandUseInputs cityLandUse(const CitySet& city, const TerrainSet& grid, const TerrainGround& ground);

// The worker's city: a class per cell (its kind, -1 none), which of them have boxes, and the
// boxes of a class at a cell appended as indexed triangles, over a copy of the land use the
// worker's thread owns with the call.
WorldRtCityInputs cityRayInputs(const CitySet& city, const TerrainSet& grid, const TerrainGround& ground);

} // namespace qv
