#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/unit_hash.h"
#include "world/grid/grid_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// The loop's points round the park and its wobble, the share of the park's extent it spans,
// the steps a spoke's entry is sought in and its points, and the shortest spoke.
constexpr int kLoopSteps = 96;
constexpr float kWobble = 0.12f;
constexpr float kLoopShare = 0.33f;
constexpr int kEntrySteps = 400;
constexpr int kSpokeSteps = 48;
constexpr float kShortestSpoke = 60;
constexpr float kSpokeBend = 0.45f;

struct ParkRegion {
    uint32_t cells = 0;
    double columnSum = 0;
    double rowSum = 0;
    uint32_t columnMin = UINT32_MAX;
    uint32_t columnMax = 0;
    uint32_t rowMin = UINT32_MAX;
    uint32_t rowMax = 0;
};

} // namespace

void CityDesigner::layParkPaths()
{
    CityPlan& p = *plan;
    const size_t count = size_t(p.columns) * p.rows;
    if (count == 0 || p.cellClass.size() < count)
        return;
    std::vector<uint8_t> mask(count, 0);
    for (size_t i = 0; i < count; ++i)
        mask[i] = p.cellClass[i] == uint8_t(PlanCell::park) ? 1 : 0;
    std::vector<int32_t> labels;
    const uint32_t regionCount = labelRegions(mask, p.columns, p.rows, labels);
    std::vector<ParkRegion> regions(size_t(regionCount) + 1);
    for (uint32_t r = 0; r < p.rows; ++r)
        for (uint32_t c = 0; c < p.columns; ++c) {
            const int32_t label = labels[size_t(r) * p.columns + c];
            if (label <= 0)
                continue;
            ParkRegion& region = regions[size_t(label)];
            ++region.cells;
            region.columnSum += c;
            region.rowSum += r;
            region.columnMin = std::min(region.columnMin, c);
            region.columnMax = std::max(region.columnMax, c);
            region.rowMin = std::min(region.rowMin, r);
            region.rowMax = std::max(region.rowMax, r);
        }

    const auto regionAt = [&](float x, float z) {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (!(fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)))
            return int32_t(0);
        return labels[size_t(fr) * p.columns + size_t(fc)];
    };
    const float leastArea = params->parkPathMinArea * 10000;
    std::vector<std::vector<float>> paths;
    for (uint32_t r = 1; r <= regionCount; ++r) {
        const ParkRegion& region = regions[r];
        if (float(region.cells) * p.cell * p.cell < leastArea)
            continue;
        const float cx = p.originX + p.cell * (float(region.columnSum / region.cells) + 0.5f);
        const float cz = p.originZ + p.cell * (float(region.rowSum / region.cells) + 0.5f);
        const float xMin = p.originX + p.cell * (float(region.columnMin) + 0.5f);
        const float xMax = p.originX + p.cell * (float(region.columnMax) + 0.5f);
        const float zMin = p.originZ + p.cell * (float(region.rowMin) + 0.5f);
        const float zMax = p.originZ + p.cell * (float(region.rowMax) + 0.5f);
        const float sx = kLoopShare * (xMax - xMin), sz = kLoopShare * (zMax - zMin);

        paths.clear();
        std::vector<float> loop;
        for (int i = 0; i <= kLoopSteps; ++i) {
            const float a = float(i) * 2 * std::numbers::pi_v<float> / float(kLoopSteps);
            const float w = 1 + kWobble * std::sin(3 * a + float(r));
            loop.push_back(cx + std::cos(a) * w * sx);
            loop.push_back(cz + std::sin(a) * w * sz);
        }
        paths.push_back(std::move(loop));

        const uint32_t seed = r * 0x9e3779b1u;
        const float midX = (xMin + xMax) / 2, midZ = (zMin + zMax) / 2;
        const float anchors[4][2] = {{midX, zMin}, {midX, zMax}, {xMin, midZ}, {xMax, midZ}};
        for (uint32_t j = 0; j < 4; ++j) {
            float ex = 0, ez = 0;
            bool entered = false;
            for (int k = 0; k < kEntrySteps && !entered; ++k) {
                const float f = float(k) / float(kEntrySteps);
                ex = anchors[j][0] + (cx - anchors[j][0]) * f;
                ez = anchors[j][1] + (cz - anchors[j][1]) * f;
                entered = regionAt(ex, ez) == int32_t(r);
            }
            if (!entered)
                continue;
            const float length = std::hypot(cx - ex, cz - ez);
            if (length < kShortestSpoke)
                continue;
            const uint32_t h = j * 0x85ebca77u + 0xc1cf3fc3u;
            const float offset = (unitHash(h ^ seed ^ 0x7da6f2dcu) - 0.5f) * kSpokeBend * length;
            const float kx = (ex + cx) / 2 + offset * (-(cz - ez) / length);
            const float kz = (ez + cz) / 2 + offset * ((cx - ex) / length);
            std::vector<float> spoke;
            for (int k = 0; k <= kSpokeSteps; ++k) {
                const float t = float(k) / float(kSpokeSteps), s = 1 - t;
                spoke.push_back(s * s * ex + 2 * s * t * kx + t * t * cx);
                spoke.push_back(s * s * ez + 2 * s * t * kz + t * t * cz);
            }
            paths.push_back(std::move(spoke));
        }

        for (const std::vector<float>& path : paths) {
            std::vector<float> run;
            const auto flush = [&] {
                if (run.size() >= 4) {
                    p.parkPathKm += polylineLength(run) / 1000;
                    p.pavedLines.push_back(run);
                }
                run.clear();
            };
            for (size_t k = 0; k < path.size() / 2; ++k) {
                if (regionAt(path[2 * k], path[2 * k + 1]) == int32_t(r))
                    run.insert(run.end(), {path[2 * k], path[2 * k + 1]});
                else
                    flush();
            }
            flush();
        }
    }
}

} // namespace qv
