#include "world/city/plan/city_design_params.h"

#include <algorithm>
#include <cmath>

namespace qv {

uint32_t planCellsPerTerrainCell(const CityDesignParams& params, float units, float terrainCell)
{
    const uint32_t multiple = std::max(params.cellMultiple, 1u);
    const float coarse = units * terrainCell / std::max(params.designCell, 0.5f) / float(multiple);
    // A terrain description that gives no number keeps one coarse cell, and a huge one is held
    // to a count whose product with the multiple cannot overflow.
    const float rounded = std::round(coarse);
    const uint32_t count = !(rounded >= 1) ? 1 : uint32_t(std::min(rounded, 65535.0f));
    return std::min(multiple, 65535u) * count;
}

} // namespace qv
