#include "world/ground/ground_points.h"

#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <tuple>

namespace qv {

namespace {

// The fraction a structure point's kind carries: its share of a cross-fade between two levels,
// in the upper half for the level it fades into; none for a point drawn whole.
float fadeFraction(const StructureLod& point)
{
    if (!(point.fade > 0.0f) && !point.second)
        return 0.0f;
    return std::clamp(point.fade, 0.001f, 0.998f) * 0.5f + (point.second ? 0.5f : 0.0f);
}

} // namespace

void buildGroundPoints(const TerrainGround* ground, uint32_t firstWord, const std::vector<uint32_t>& indices,
                       const StructureSet* structures, const std::vector<StructureLod>& structurePoints,
                       GroundPoints& out)
{
    out = GroundPoints();
    static const std::vector<TerrainGround::BuildingCell> noCells;
    const std::vector<TerrainGround::BuildingCell>& cells = ground ? ground->buildingCells : noCells;
    std::vector<uint32_t> order;
    for (uint32_t index : indices)
        if (index < cells.size())
            order.push_back(index);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return std::tie(cells[a].kind, a) < std::tie(cells[b].kind, b); });
    out.firstPartCount = uint32_t(order.size());

    std::vector<StructureLod> points;
    if (structures)
        for (const StructureLod& point : structurePoints)
            if (point.placement < structures->placements.size())
                points.push_back(point);
    std::sort(points.begin(), points.end(), [](const StructureLod& a, const StructureLod& b) {
        return std::tie(a.mesh, a.placement, a.second) < std::tie(b.mesh, b.placement, b.second);
    });

    out.count = uint32_t(order.size() + points.size());
    out.elements.assign(std::max<size_t>(out.count, 1), {});
    for (size_t i = 0; i < order.size(); ++i) {
        const TerrainGround::BuildingCell& cell = cells[order[i]];
        // The ground's own buildings stand on the ground, so their last word is free: it carries
        // the cell's mask of the structures standing in for its quads (24 bits, exact as a float).
        out.elements[i] = {cell.x, cell.z, float(cell.kind), float(cell.mask & 0xFFFFFFu)};
    }
    for (size_t j = 0; j < points.size(); ++j) {
        const StructureLod& point = points[j];
        const StructurePlacement& at = structures->placements[point.placement];
        const uint32_t element = out.firstPartCount + uint32_t(j);
        out.elements[element] = {float(at.x), float(at.z), float(point.mesh + firstWord + 1) + fadeFraction(point),
                                 -at.alt};
        if (out.runs.empty() || out.runs.back().group != point.mesh)
            out.runs.push_back({element, 0, point.mesh});
        ++out.runs.back().count;
    }
}

} // namespace qv
