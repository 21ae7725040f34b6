// Fitting a read structure set to a loaded ground: the title's building quads a placement
// replaces are tagged with the slot of their kind's cut, and the placements whose cells hold
// their kinds stand, masking those quads in their cells.
#include "world/terrain/structure_set.h"

#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kVertexFloats = 12;
constexpr size_t kColourFloat = 7; // the colour word's bits
constexpr size_t kPlainFloat = 11; // above 0.5 for a plain urban quad
constexpr uint32_t kUntagged = 0xFF;

uint32_t colourWord(const float* vertex)
{
    uint32_t word = 0;
    std::memcpy(&word, vertex + kColourFloat, sizeof word);
    return word;
}

void setTag(float* vertex, uint32_t tag)
{
    const uint32_t word = (colourWord(vertex) & 0x00FFFFFFu) | tag << 24;
    std::memcpy(vertex + kColourFloat, &word, sizeof word);
}

// Tags the kind's whole quads whose centre lies in the cut's box, but plain urban quads no
// taller than its depth; a quad keeps the first tag it gets.
uint32_t tagQuads(TerrainGround& ground, uint32_t kind, const KindCut& cut, uint32_t slot)
{
    const auto [first, count] = ground.buildingRanges[kind - 1];
    uint32_t tagged = 0;
    for (uint32_t quad = 0; quad + 6 <= count; quad += 6) {
        if ((size_t(first) + quad + 6) * kVertexFloats > ground.buildingVertices.size())
            break;
        float* v = ground.buildingVertices.data() + (size_t(first) + quad) * kVertexFloats;
        double x = 0, z = 0;
        float highest = v[1];
        for (size_t i = 0; i < 6; ++i) {
            x += v[i * kVertexFloats];
            z += v[i * kVertexFloats + 2];
            highest = std::max(highest, v[i * kVertexFloats + 1]);
        }
        x /= 6;
        z /= 6;
        if (x < cut.x0 || x > cut.x1 || z < cut.z0 || z > cut.z1)
            continue;
        if (v[kPlainFloat] > 0.5f && -highest <= cut.depth)
            continue;
        if ((colourWord(v) >> 24) != kUntagged)
            continue;
        for (size_t i = 0; i < 6; ++i)
            setTag(v + i * kVertexFloats, slot);
        ++tagged;
    }
    return tagged;
}

} // namespace

void StructureSet::cutKinds(const TerrainSet& terrain, TerrainGround& ground)
{
    kindCuts.clear();
    taggedQuads = 0;
    cut = false;
    if (loaded) {
        for (size_t i = 0; i + kVertexFloats <= ground.buildingVertices.size(); i += kVertexFloats)
            setTag(&ground.buildingVertices[i], kUntagged);
        const float h = terrain.cell / 2;
        const float units = terrain.units > 0 ? terrain.units : 0.2028f;
        for (StructurePlacement& place : placements)
            for (StructureCell& cell : place.cells) {
                cell.slot = 0;
                if (cell.column >= terrain.grid_width || cell.row >= terrain.grid_height || cell.kind == 0 ||
                    cell.kind > ground.buildingRanges.size())
                    continue;
                const float depth = (place.hasCut ? place.cutDepth : std::round(2 / units)) + place.alt;
                const double cx = (double(terrain.origin_x) + cell.column + 0.5) * terrain.cell;
                const double cz = (double(terrain.origin_z) + cell.row + 0.5) * terrain.cell;
                const KindCut kindCut{float(std::round(place.box[0] - cx)), float(std::round(place.box[1] - cz)),
                                      float(std::round(place.box[2] - cx)), float(std::round(place.box[3] - cz)),
                                      depth};
                const float reach = h + 1;
                if (kindCut.x1 < -reach || kindCut.x0 > reach || kindCut.z1 < -reach || kindCut.z0 > reach)
                    continue;
                std::vector<KindCut>& cuts = kindCuts[cell.kind];
                const auto same = std::find(cuts.begin(), cuts.end(), kindCut);
                if (same != cuts.end()) {
                    cell.slot = uint32_t(same - cuts.begin()) + 1;
                } else if (cuts.size() < kMostKindCuts) {
                    cuts.push_back(kindCut);
                    cell.slot = uint32_t(cuts.size());
                    taggedQuads += tagQuads(ground, cell.kind, kindCut, cell.slot);
                } else {
                    notes.push_back("kind " + std::to_string(cell.kind) + ": more than " +
                                    std::to_string(kMostKindCuts) + " structures");
                }
            }
    }
    cut = true;
}

void StructureSet::stand(const TerrainSet& terrain, TerrainGround& ground, bool draw)
{
    stoodCount = 0;
    std::map<uint64_t, uint32_t> masks;
    for (StructurePlacement& place : placements) {
        place.standing = false;
        if (!draw || !cut || meshes[place.model].levels.empty())
            continue;
        const bool fits = std::all_of(place.cells.begin(), place.cells.end(), [&](const StructureCell& cell) {
            return cell.column < terrain.grid_width && cell.row < terrain.grid_height &&
                   terrain.map.size() >= size_t(terrain.grid_width) * terrain.grid_height &&
                   terrain.mapKind(cell.column, cell.row) == cell.kind;
        });
        if (!fits)
            continue;
        place.standing = true;
        ++stoodCount;
        for (const StructureCell& cell : place.cells)
            if (cell.slot != 0)
                masks[uint64_t(cell.row) * terrain.grid_width + cell.column] |= 1u << (cell.slot - 1);
    }
    for (TerrainGround::BuildingCell& cell : ground.buildingCells) {
        const double column = std::floor(cell.x / terrain.cell) - terrain.origin_x;
        const double row = std::floor(cell.z / terrain.cell) - terrain.origin_z;
        cell.mask = 0;
        if (!(column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height))
            continue;
        const auto found = masks.find(uint64_t(row) * terrain.grid_width + uint64_t(column));
        if (found != masks.end())
            cell.mask = found->second;
    }
}

} // namespace qv
