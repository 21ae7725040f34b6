#include "render/city_design/city_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

void CitySet::cityKindExtents(CityKind& kind, float extraHeight) const
{
    const float u = std::max(units, 0.0001f);
    const float h = cell * 0.5f;
    float top = 0, reach = 0;
    const size_t first = std::min<size_t>(kind.firstBuilding, buildings.size());
    const size_t last = std::min<size_t>(first + kind.buildingCount, buildings.size());
    for (size_t i = first; i < last; ++i) {
        const CityBuilding& b = buildings[i];
        const CityStyle* style = b.style < styles.size() ? &styles[b.style] : nullptr;
        float e = 3 / u;
        if (b.height != 0)
            e = std::fabs(b.height);
        else if (style != nullptr) {
            const float storeys = std::max(1.0f, std::floor(style->lo1 + (style->hi1 - style->lo1) * b.rank + 0.5f));
            e = style->storeyHeight * storeys / u;
        }
        float rise = 0;
        const float smaller = std::min(b.halfWidth, b.halfDepth);
        if (style != nullptr && style->arch == kArchHouse)
            rise = 0.577f * units * smaller + 0.5f;
        else {
            rise = parapet_m + 3.4f;
            if (e * u > 28)
                rise = std::max(rise, style != nullptr ? 4 * style->storeyHeight : 16.0f);
            if (e * u > 60)
                rise = std::max(rise, std::max(28.0f, units * smaller + 32));
        }
        top = std::max(top, rise / u + e + extraHeight);
        reach = std::max(
            reach, std::max(std::fabs(b.halfWidth * b.axisZ) + std::fabs(b.halfDepth * b.axisX) + std::fabs(b.z),
                            std::fabs(b.halfWidth * b.axisX) + std::fabs(b.halfDepth * b.axisZ) + std::fabs(b.x)) -
                       h);
    }
    const size_t firstVehicle = std::min<size_t>(kind.firstVehicle, vehicles.size());
    const size_t lastVehicle = std::min<size_t>(firstVehicle + kind.vehicleCount, vehicles.size());
    for (size_t i = firstVehicle; i < lastVehicle; ++i) {
        const CityVehicle& v = vehicles[i];
        top = std::max(top, kind.base - std::min(v.yStart, v.yEnd) + ((v.mode > 2.5f ? 30.0f : 0.0f) + 3.5f) / u);
        const float alongZ = std::max(std::fabs(v.z), std::fabs(v.z + v.length * v.dirZ));
        const float alongX = std::max(std::fabs(v.x), std::fabs(v.x + v.length * v.dirX));
        reach = std::max(reach, 6 / u + std::max(alongZ, alongX) - h);
    }
    kind.reach = std::max(reach, 0.0f);
    kind.top = top;
}

} // namespace qv
