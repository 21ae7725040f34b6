#include "world/city/structures/trench_buffer.h"

#include "world/city/plan/city_plan.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

struct TrenchSegment {
    std::array<float, 4> ends;
    std::array<float, 4> extent; // half width, behind, past the end, 0
};

struct TrenchSite {
    std::vector<TrenchSegment> segments;
};

// The metres from the axis to the road's outer edge.
float roadHalfWidth(const RoadSection& r)
{
    return r.median_m / 2 + r.inner_shoulder_m + float(r.express_lanes) * r.lane_m + r.express_shoulder_m +
           r.separator_m + float(r.collector_lanes) * r.lane_m + r.collector_shoulder_m + r.outer_shoulder_m;
}

void addLineSites(const DesignLine& line, float mpu, std::vector<TrenchSite>& sites)
{
    const size_t n = line.points.size() / 3;
    if (line.pointFlags.size() != n || n == 0)
        return;
    // The kept points: the first, every one at least 0.25 units on from the last kept, the last.
    std::vector<size_t> kept = {0};
    const auto gap = [&](size_t a, size_t b) {
        return std::hypot(line.points[3 * a] - line.points[3 * b], line.points[3 * a + 1] - line.points[3 * b + 1]);
    };
    for (size_t k = 1; k < n; ++k)
        if (gap(k, kept.back()) >= 0.25f || k == n - 1)
            kept.push_back(k);
    const float halfWidth = (roadHalfWidth(line.section) + line.section.wall_m / 2) / mpu;
    const float metre = 1 / mpu;
    const auto isCut = [&](size_t pair) {
        return line.pointFlags[kept[pair]] == kLevelCut || line.pointFlags[kept[pair + 1]] == kLevelCut;
    };
    const size_t pairs = kept.size() - 1;
    for (size_t pair = 0; pair < pairs; ++pair) {
        if (!isCut(pair))
            continue;
        const bool continues = pair > 0 && isCut(pair - 1);
        const bool continued = pair + 1 < pairs && isCut(pair + 1);
        if (!continues || sites.empty())
            sites.emplace_back();
        const size_t a = kept[pair], b = kept[pair + 1];
        if (gap(a, b) < 0.25f)
            continue;
        sites.back().segments.push_back(
            {{line.points[3 * a], line.points[3 * a + 1], line.points[3 * b], line.points[3 * b + 1]},
             {halfWidth, continues ? metre : 0.0f, continued ? metre : 0.0f, 0}});
    }
}

} // namespace

void buildTrenchBuffer(const std::vector<DesignLine>& lines, float metresPerUnit, TrenchBuffer& trench)
{
    trench.assign(2, {0, 0, 0, 0});
    std::vector<TrenchSite> sites;
    for (const DesignLine& line : lines)
        addLineSites(line, metresPerUnit, sites);
    if (sites.empty())
        return;
    const float metre = 1 / metresPerUnit;
    const auto count = uint32_t(sites.size());
    trench[0] = {float(count), 0, 0, 0};
    trench[1] = {1e30f, 1e30f, -1e30f, -1e30f};
    trench.resize(2 * size_t(count) + 2, {0, 0, 0, 0});
    uint32_t first = 2 * count + 2;
    for (uint32_t s = 0; s < count; ++s) {
        std::array<float, 4> box = {1e30f, 1e30f, -1e30f, -1e30f};
        for (const TrenchSegment& segment : sites[s].segments) {
            const float hw = segment.extent[0];
            for (float x : {segment.ends[0], segment.ends[2]}) {
                box[0] = std::min(box[0], x - hw);
                box[2] = std::max(box[2], x + hw);
            }
            for (float z : {segment.ends[1], segment.ends[3]}) {
                box[1] = std::min(box[1], z - hw);
                box[3] = std::max(box[3], z + hw);
            }
        }
        box = {box[0] - metre, box[1] - metre, box[2] + metre, box[3] + metre};
        trench[2 + 2 * size_t(s)] = box;
        trench[1] = {std::min(trench[1][0], box[0]), std::min(trench[1][1], box[1]), std::max(trench[1][2], box[2]),
                     std::max(trench[1][3], box[3])};
        const auto segments = uint32_t(sites[s].segments.size());
        trench[3 + 2 * size_t(s)] = {float(first), float(segments), 0, 0};
        first += 2 * segments;
        for (const TrenchSegment& segment : sites[s].segments) {
            trench.push_back(segment.ends);
            trench.push_back(segment.extent);
        }
    }
}

bool inTrench(const TrenchBuffer& trench, float x, float z)
{
    const auto inside = [&](const std::array<float, 4>& box) {
        return x >= box[0] && z >= box[1] && x <= box[2] && z <= box[3];
    };
    if (trench.size() < 2 || !inside(trench[1]))
        return false;
    const auto sites = size_t(trench[0][0]);
    for (size_t s = 0; s < sites && 3 + 2 * s < trench.size(); ++s) {
        if (!inside(trench[2 + 2 * s]))
            continue;
        const auto first = size_t(trench[3 + 2 * s][0]), segments = size_t(trench[3 + 2 * s][1]);
        for (size_t k = 0; k < segments && first + 2 * k + 1 < trench.size(); ++k) {
            const std::array<float, 4>& ends = trench[first + 2 * k];
            const std::array<float, 4>& extent = trench[first + 2 * k + 1];
            const float dx = ends[2] - ends[0], dz = ends[3] - ends[1];
            const float length = std::hypot(dx, dz);
            if (length < 0.25f)
                continue;
            const float t = ((x - ends[0]) * dx + (z - ends[1]) * dz) / length;
            const float across = std::fabs((z - ends[1]) * dx - (x - ends[0]) * dz) / length;
            if (t >= -extent[1] && t <= length + extent[2] && across <= extent[0])
                return true;
        }
    }
    return false;
}

} // namespace qv
