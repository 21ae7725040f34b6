#include "world/ground/generated_ground_params.h"

namespace qv::test {

GroundBuildParams generatedGroundParams(const std::string& folder)
{
    GroundBuildParams params;
    params.folder = folder;
    params.heightsPerCell = 8;
    params.texelsPerCell = 8;
    params.border.mapEdge = 0;
    params.border.coast = 50;
    params.border.band = 100;
    params.border.town = 100;
    params.border.road = 30;
    return params;
}

} // namespace qv::test
