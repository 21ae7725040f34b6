#pragma once

#include "render/city_design/city_design_params.h"
#include "render/city_design/city_designer.h"
#include "render/city_design/city_set.h"
#include "render/terrain/terrain_set.h"

namespace qv::test {

// A designer over a terrain and a city of the test's own, with the default parameters.
struct DesignerFixture {
    TerrainSet terrain;
    CitySet city;
    CityDesignParams params;
    CityDesigner designer{&terrain, &city, &params};
};

} // namespace qv::test
