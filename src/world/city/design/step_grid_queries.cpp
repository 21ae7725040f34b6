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

int streetRank(uint8_t kind)
{
    switch (kind) {
    case 7: return 4;
    case 0: return 3;
    case 2:
    case 4: return 1;
    default: return 2;
    }
}

void rankedCrossings(const SegmentGrid& grid, const std::vector<CrossingRecord>& records,
                     const std::vector<StreetLine>& streets, const CrossingRecord& q, uint8_t queryKind,
                     const SearchBox& box, std::vector<std::pair<float, float>>& out)
{
    grid.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = grid.itemFirst[id];
        if (index >= records.size())
            return false;
        const CrossingRecord& r = records[index];
        float t = 0, u = 0;
        if (r.line == q.line || r.line >= streets.size() ||
            !segmentsCross(q.x0, q.z0, q.x1, q.z1, r.x0, r.z0, r.x1, r.z1, t, u))
            return false;
        const StreetLine& other = streets[r.line];
        out.emplace_back(t, streetRank(other.kind) >= streetRank(queryKind) ? other.width * 0.5f : 0.0f);
        return false;
    });
}

} // namespace qv
