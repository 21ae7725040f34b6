#include "world/city/design/step_grid_queries.h"

#include <algorithm>
#include <cmath>

namespace qv {

bool nearBuilding(const PointGrid& centres, const std::vector<PlanBuilding>& buildings, float px, float pz, float r,
                  float margin)
{
    bool hit = false;
    centres.forEachNear(px, pz, r, [&](const PointGrid::Entry& e) {
        if (e.id >= buildings.size())
            return false;
        const PlanBuilding& b = buildings[e.id];
        const float dx = px - b.x, dz = pz - b.z;
        const float u = b.dirX * dx + b.dirZ * dz, v = b.dirX * dz - b.dirZ * dx;
        hit = std::max(std::fabs(u) - b.halfLength, std::fabs(v) - b.halfWidth) < margin;
        return hit;
    });
    return hit;
}

bool overlapsBuilding(const PointGrid& centres, const std::vector<PlanBuilding>& buildings, const PlanRect& q, float r)
{
    constexpr float kShrink = 0.25f;
    bool hit = false;
    centres.forEachNear(q.cx, q.cz, r, [&](const PointGrid::Entry& e) {
        if (e.id >= buildings.size())
            return false;
        const PlanBuilding& b = buildings[e.id];
        const float axes[4][2] = {{q.dirX, q.dirZ}, {-q.dirZ, q.dirX}, {b.dirX, b.dirZ}, {-b.dirZ, b.dirX}};
        const float cx = b.x - q.cx, cz = b.z - q.cz;
        for (const auto& a : axes) {
            const float reach = std::fabs(a[0] * q.dirX + a[1] * q.dirZ) * (q.halfLength - kShrink) +
                                std::fabs(a[0] * -q.dirZ + a[1] * q.dirX) * (q.halfWidth - kShrink) +
                                std::fabs(a[0] * b.dirX + a[1] * b.dirZ) * (b.halfLength - kShrink) +
                                std::fabs(a[0] * -b.dirZ + a[1] * b.dirX) * (b.halfWidth - kShrink);
            if (std::fabs(a[0] * cx + a[1] * cz) > reach)
                return false;
        }
        hit = true;
        return true;
    });
    return hit;
}

} // namespace qv
