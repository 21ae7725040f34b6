#include "world/city/plan/ranked_crossings.h"

namespace qv {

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
