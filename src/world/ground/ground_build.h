#pragma once
// Everything one ground build yields from a stage's ground folder, and what it is built with.

#include "world/city/plan/city_design_result.h"
#include "world/city/plan/city_set.h"
#include "world/city/structures/city_struct_result.h"
#include "world/terrain/forest_border.h"
#include "world/terrain/forest_density.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/ground_water.h"
#include "world/terrain/land_use_layers.h"
#include "world/terrain/stand_density.h"
#include "world/terrain/terrain_border_params.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/water_params.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct GroundBuild {
    std::unique_ptr<TerrainSet> set;
    std::unique_ptr<TerrainGround> ground;
    ForestBorder border;
    LandUseLayers layers;
    StandDensity density;
    GroundWater water;
    GroundMeadow meadow;
    std::unique_ptr<CitySet> city; // absent when the folder has none
    std::string cityNote;          // why the folder's city was not built
    CityDesignResult design;
    CityStructResult structures; // the city's structures
    std::string error;           // why a step failed, or "the build was abandoned"
    std::string bakeNote;        // how the result was obtained
    bool fromBake = false;
    // The steps the build ran, each with the seconds it took, in order; none when the result
    // was read from a bake.
    std::vector<std::pair<const char*, double>> stepSeconds;
};

struct GroundBuildParams {
    std::string folder;
    uint32_t heightsPerCell = 16;
    uint32_t texelsPerCell = 16;
    TerrainBorderParams border;
    ForestDensity density;
    WaterShoreParams water;
    // Worker tasks of the ground layers: 0 one a hardware thread, at most 16.
    unsigned tasks = 0;
};

// The city step of a ground build, run for a folder that holds city.txt after the water. The
// city build lives above the ground build's steps, which reach it only through this; without
// one a folder's city is not built.
class GroundCityStep {
public:
    virtual ~GroundCityStep() = default;
    // Builds the folder's city into the build's city, meadow, design and structures; why the
    // city could not be read goes to its cityNote. A set cancel flag stops it silently.
    virtual void run(GroundBuild& build, const std::string& folder, const std::atomic<bool>* cancel) const = 0;
};

} // namespace qv
