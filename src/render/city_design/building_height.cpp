#include "render/city_design/building_height.h"

#include "render/city_design/city_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

float buildingHeight(const CitySet& city, const CityBuilding& building, float t)
{
    if (building.height > 0)
        return building.height;
    if (building.height < 0)
        return -building.height;
    float metres = 3;
    if (building.style < city.styles.size()) {
        const CityStyle& style = city.styles[building.style];
        const float low = style.lo0 + (style.lo1 - style.lo0) * t;
        const float high = style.hi0 + (style.hi1 - style.hi0) * t;
        const float storeys = std::floor(low + (high - low) * building.rank + 0.5f);
        metres = style.storeyHeight * std::max(storeys, 1.0f);
    }
    return metres / std::max(city.units, 0.0001f);
}

} // namespace qv
