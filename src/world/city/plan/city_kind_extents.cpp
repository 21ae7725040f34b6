#include "world/city/plan/city_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

float CitySet::buildingHeight(const CityBuilding& b, float growth) const
{
    const float u = std::max(units, 0.0001f);
    if (b.height != 0)
        return std::fabs(b.height);
    if (b.style >= styles.size())
        return 3 / u;
    const CityStyle& style = styles[b.style];
    // lerp gives the second range exactly at a growth of 1.
    const float lo = std::lerp(style.lo0, style.lo1, growth);
    const float hi = std::lerp(style.hi0, style.hi1, growth);
    const float storeys = std::max(1.0f, std::floor(lo + (hi - lo) * b.rank + 0.5f));
    return style.storeyHeight * storeys / u;
}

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
        const float e = buildingHeight(b, 1);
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
