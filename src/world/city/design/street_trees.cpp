#include "world/city/design/city_designer.h"
#include "world/city/design/step_grid_queries.h"
#include "world/city/plan/unit_hash.h"
#include "world/terrain/terrain_set.h"

#include <cmath>

namespace qv {

namespace {

// The ground class of a lot that takes plot trees.
constexpr uint8_t kLeafyLot = 21;
constexpr uint8_t kWideBlockClass = 5;
constexpr float kTreeBucket = 64;
constexpr float kBuildingReach = 60;
constexpr float kStreetTreeClear = 3; // past another street's half width
constexpr float kStreetTreeBox = 27;  // half side of the square its streets are sought in
constexpr float kStreetTreeBuilding = 1.8f;
constexpr float kPlotTreeClear = 1; // past a street's half width and its setback
constexpr float kPlotTreeBox = 25;
constexpr float kPlotTreeBuilding = 1.5f;

// Metres between street trees of a kind (0 none) and the t of the offset width / 2 + 0.55 t.
float treeSpacing(uint8_t kind)
{
    switch (kind) {
    case 0: return 9;
    case 1: return 9.5f;
    case 3: return 10;
    case 5: return 11;
    case 2:
    case 4: return 12;
    default: return 0; // country roads and the motorway
    }
}

float treeOffsetStep(uint8_t kind)
{
    return kind == 0 || kind == 1 ? 5.0f : kind == 4 ? 3.0f : 4.0f;
}

} // namespace

void CityDesigner::plantTrees()
{
    CityPlan& p = *plan;
    PointGrid buildings;
    buildings.reset(p.originX, p.originZ, p.originX + float(p.columns) * p.cell, p.originZ + float(p.rows) * p.cell,
                    kTreeBucket);
    for (size_t i = 0; i < p.buildings.size(); ++i)
        buildings.add(p.buildings[i].x, p.buildings[i].z, p.buildings[i].dirX, p.buildings[i].dirZ, uint32_t(i), 0);
    const auto planIndex = [&](float x, float z) {
        const float fc = std::floor((x - p.originX) / p.cell), fr = std::floor((z - p.originZ) / p.cell);
        if (!(fc >= 0 && fr >= 0 && fc < float(p.columns) && fr < float(p.rows)))
            return SIZE_MAX;
        return size_t(fr) * p.columns + size_t(fc);
    };
    const auto maskAt = [&](const auto& mask, float x, float z) {
        const size_t i = planIndex(x, z);
        return i < mask.size() && mask[i] != 0;
    };
    const auto onLand = [&](float x, float z) { return cellClassAt(x, z) == PlanCell::land; };
    std::vector<float> planted; // x, z, size

    for (size_t i = 0; i < p.streets.size(); ++i) {
        const StreetLine& street = p.streets[i];
        const size_t n = street.points.size() / 2;
        if (!street.live || n < 2 || street.kind == 6 || street.kind == 7)
            continue;
        const uint32_t index = uint32_t(i);
        const float a = unitHash(((1210254125u - params->seed * 1028477379u) ^ (index * 2654435761u)) ^ 2792862122u);
        float spacing = treeSpacing(street.kind), t = treeOffsetStep(street.kind);
        const bool local = street.kind == 4;
        if (local && a >= 0.35f)
            spacing = 0;
        const size_t middle = n / 2;
        const bool wide = local && inWideBlockCell(street.points[2 * middle], street.points[2 * middle + 1]);
        if (wide) {
            spacing = 10;
            t = 3;
        }
        if (!(spacing > 0))
            continue;
        const float offset = street.width * 0.5f + 0.55f * t;
        for (int side : {-1, 1}) {
            const uint32_t base = index * 1013904226u - (side > 0 ? 1640531535u : 0u);
            uint32_t k = 0;
            float next = 4 + 4 * a, start = 0;
            for (size_t s = 0; s + 1 < n; ++s) {
                const float* q = &street.points[2 * s];
                const float dx = q[2] - q[0], dz = q[3] - q[1];
                const float length = std::hypot(dx, dz);
                if (length < 0.001f)
                    continue;
                const float ux = dx / length, uz = dz / length;
                for (; next <= start + length; next += spacing, ++k) {
                    const float e = next - start;
                    const float x = q[0] + ux * e + float(side) * offset * -uz;
                    const float z = q[1] + uz * e + float(side) * offset * ux;
                    if (!onLand(x, z))
                        continue;
                    if (local) {
                        if (inDowntown(x, z) || maskAt(p.setPieceBlockId, x, z))
                            continue;
                        if (!wide && densityClassAt(x, z) <= 1)
                            continue;
                    }
                    bool clear = true;
                    clearOfLines(x, z, int64_t(i), kStreetTreeClear,
                                 {x - kStreetTreeBox, z - kStreetTreeBox, x + kStreetTreeBox, z + kStreetTreeBox},
                                 clear);
                    if (!clear || nearBuilding(buildings, p.buildings, x, z, kBuildingReach, kStreetTreeBuilding))
                        continue;
                    const float size = 3 + 1.8f * unitHash(((1203440186u - k * 2048144777u) ^ base) ^ 3325078184u);
                    planted.insert(planted.end(), {x, z, size});
                    ++p.streetTrees;
                }
                start += length;
            }
        }
    }

    for (size_t bi = 0; bi < p.buildings.size(); ++bi) {
        const PlanBuilding& b = p.buildings[bi];
        if (b.bytes[2] != kLeafyLot)
            continue;
        const bool wideLot = b.bytes[1] == kWideBlockClass;
        const int tries = wideLot ? 6 : 2;
        uint32_t h = uint32_t(bi) * 2654435761u;
        for (int j = 0; j < tries; ++j) {
            h ^= uint32_t(j) * uint32_t(-2048144777) - 1043382333u;
            const auto u = [h](uint32_t salt) { return unitHash(h ^ salt); };
            const float chance = wideLot ? 0.8f : j == 0 ? 0.65f : 0.3f;
            if (!(u(3687193744u) <= chance))
                continue;
            const float along = (u(2658716365u) - 0.5f) * 1.6f * b.halfLength;
            const float facing = (b.lotZ - b.z) * b.dirX - (b.lotX - b.x) * b.dirZ >= 0 ? 1.0f : -1.0f;
            const float g = wideLot ? 6.0f : 3.0f, f = wideLot && j % 2 == 1 ? -1.0f : 1.0f;
            const float across = (u(1630238986u) * g + b.halfWidth + 3) * f * facing;
            const float x = b.x + along * b.dirX + across * -b.dirZ, z = b.z + along * b.dirZ + across * b.dirX;
            if (!onLand(x, z))
                continue;
            bool clear = true;
            clearOfLinesByKind(x, z, kPlotTreeClear,
                               {x - kPlotTreeBox, z - kPlotTreeBox, x + kPlotTreeBox, z + kPlotTreeBox}, clear);
            if (!clear || nearBuilding(buildings, p.buildings, x, z, kBuildingReach, kPlotTreeBuilding))
                continue;
            planted.insert(planted.end(), {x, z, 2.8f + 1.8f * u(601761607u)});
            ++p.plotTrees;
        }
    }

    // Every tree to the plot of its terrain cell; those on no plot are dropped.
    p.roadsidePoints.clear();
    const float edge = terrain != nullptr ? terrain->cell * units : 0.0f;
    std::vector<std::vector<uint32_t>> perPlot(p.cityCells.size());
    for (size_t k = 0; k + 3 <= planted.size() && edge > 0; k += 3) {
        const float fc = std::floor(planted[k] / edge) - float(terrain->origin_x);
        const float fr = std::floor(planted[k + 1] / edge) - float(terrain->origin_z);
        if (!(fc >= 0 && fr >= 0 && fc < float(terrain->grid_width) && fr < float(terrain->grid_height)))
            continue;
        const size_t cell = size_t(fr) * terrain->grid_width + size_t(fc);
        if (cell < p.cityCellIndex.size() && p.cityCellIndex[cell] >= 0 &&
            size_t(p.cityCellIndex[cell]) < perPlot.size())
            perPlot[size_t(p.cityCellIndex[cell])].push_back(uint32_t(k));
    }
    for (size_t c = 0; c < p.cityCells.size(); ++c) {
        p.cityCells[c].firstRoadsidePoint = uint32_t(p.roadsidePoints.size() / 3);
        p.cityCells[c].roadsidePointCount = uint32_t(perPlot[c].size());
        for (uint32_t k : perPlot[c])
            p.roadsidePoints.insert(p.roadsidePoints.end(), {planted[k], planted[k + 1], planted[k + 2]});
    }
}

} // namespace qv
