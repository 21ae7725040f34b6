#include "render/reports/ground_at_point.h"

#include "base/format_text.h"
#include "world/city/plan/city_set.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A texel index of a map `perCell` texels a cell at the fractional cell coordinate, clamped
// to the map's `size` texels.
uint32_t texelAt(uint32_t perCell, float cells, uint32_t size)
{
    if (size == 0)
        return 0;
    return uint32_t(std::clamp(float(perCell) * cells, 0.0f, float(size - 1)));
}

const char* coverName(uint8_t cover)
{
    static const char* const kNames[] = {"bare", "water", "vegetation", "urban"};
    return kNames[std::min<uint8_t>(cover, 3)];
}

// The tile model's faces standing over a point (p, q) of its cell, taken from the cell's centre:
// those within 5 units of it, drawn and dropped, with the lowest top of each (y points down).
std::string facesLine(const TerrainGround& ground, const std::array<uint32_t, 2>& range, float p, float q)
{
    constexpr size_t kVertexFloats = 12, kTag = 11;
    constexpr float kWiden = 5;
    uint32_t counts[2] = {0, 0};
    float tops[2] = {0, 0};
    const size_t vertices = ground.buildingVertices.size() / kVertexFloats;
    for (uint64_t first = range[0]; first + 3 <= uint64_t(range[0]) + range[1] && first + 3 <= vertices; first += 3) {
        const float* v = &ground.buildingVertices[size_t(first) * kVertexFloats];
        const float* w = v + kVertexFloats;
        const float* u = w + kVertexFloats;
        if (p < std::min({v[0], w[0], u[0]}) - kWiden || p > std::max({v[0], w[0], u[0]}) + kWiden ||
            q < std::min({v[2], w[2], u[2]}) - kWiden || q > std::max({v[2], w[2], u[2]}) + kWiden)
            continue;
        const float top = std::min({v[1], w[1], u[1]});
        const size_t group = v[kTag] == 2.0f ? 1 : 0;
        tops[group] = counts[group] == 0 ? top : std::min(tops[group], top);
        ++counts[group];
    }
    return strprintf("  the tile's faces over it: %u drawn (top %.0f units up), %u dropped (top %.0f units up)\n",
                     counts[0], counts[0] != 0 ? double(-tops[0]) : 0.0, counts[1],
                     counts[1] != 0 ? double(-tops[1]) : 0.0);
}

// The city's buildings of the cell's kind within 25 m of the point, at most eight.
std::string buildingLines(const CitySet& city, const TerrainSet& set, int32_t cx, int32_t cz, float x, float z,
                          int32_t designedKind, int32_t cityKind)
{
    const int32_t kind = designedKind >= 0 ? designedKind : cityKind;
    const char* naming = designedKind >= 0 ? "designed cell's building" : "title kind's building";
    static const char* const kNone = "  no building of the city's within 25 m\n";
    if (size_t(kind) >= city.kinds.size() || city.kinds[size_t(kind)].buildingCount == 0)
        return kNone;
    const CityKind& k = city.kinds[size_t(kind)];
    const float centreX = (float(set.origin_x) + float(cx) + 0.5f) * set.cell;
    const float centreZ = (float(set.origin_z) + float(cz) + 0.5f) * set.cell;
    const float reach = 25.0f / std::max(city.units, 0.0001f);
    std::string text;
    unsigned listed = 0;
    for (uint32_t i = 0; i < k.buildingCount && listed < 8; ++i) {
        const size_t index = size_t(k.firstBuilding) + i;
        if (index >= city.buildings.size())
            break;
        const CityBuilding& b = city.buildings[index];
        const float dx = x - (centreX + b.x), dz = z - (centreZ + b.z);
        const float u = b.axisX, v = b.axisZ;
        // Along the building's direction its half length, across it its half width.
        if (std::fabs(u * dx + v * dz) > b.halfWidth + reach || std::fabs(u * dz - v * dx) > b.halfDepth + reach)
            continue;
        ++listed;
        text += strprintf("  %s %u: style %u, %.0f x %.0f m, %.0f m high%s\n", naming, i, b.style,
                          double(2 * b.halfWidth * city.units), double(2 * b.halfDepth * city.units),
                          double(city.buildingHeight(b, 1) * city.units), b.halfWidth > 0 ? "" : " (taken off)");
    }
    return listed ? text : kNone;
}

} // namespace

std::string noneLine(const char* label, const char* defaultReason, const char* reason)
{
    return std::string("  ") + label + ": none - " + (reason ? reason : defaultReason) + "\n";
}

std::string groundAtPointReport(const TerrainStage* stage, float x, float z)
{
    if (!stage || !stage->set || !stage->ground || !stage->ground->built)
        return "no ground loaded\n";
    const TerrainSet& set = *stage->set;
    const TerrainGround& ground = *stage->ground;
    const float fx = x / set.cell - float(set.origin_x);
    const float fz = z / set.cell - float(set.origin_z);
    const int32_t cx = int32_t(std::floor(fx));
    const int32_t cz = int32_t(std::floor(fz));
    if (!(set.cell > 0) || cx < 0 || cz < 0 || uint32_t(cx) >= set.grid_width || uint32_t(cz) >= set.grid_height ||
        set.map.size() < size_t(set.grid_width) * set.grid_height)
        return "off the map\n";

    const uint32_t kind = set.mapKind(uint32_t(cx), uint32_t(cz));
    uint32_t flags = 0;
    float pavement = 0;
    if (kind != 0 && kind <= set.kinds.size() && kind <= ground.kindSummary.size()) {
        flags = uint32_t(ground.kindSummary[kind - 1][3]);
        pavement = ground.kindSummary[kind - 1][2];
    }

    uint8_t cover = 0;
    uint32_t colour = 0;
    if (!ground.cover.empty() && ground.cover.size() == ground.colour.size()) {
        const size_t texel = size_t(texelAt(ground.texelsPerCell, fz, ground.texelsDown)) * ground.texelsAcross +
                             texelAt(ground.texelsPerCell, fx, ground.texelsAcross);
        if (texel < ground.cover.size()) {
            cover = ground.cover[texel];
            colour = ground.colour[texel];
        }
    }
    float height = 0;
    if (!ground.heights.empty()) {
        const size_t node = size_t(texelAt(ground.heightsPerCell, fz, ground.heightsDown)) * ground.heightsAcross +
                            texelAt(ground.heightsPerCell, fx, ground.heightsAcross);
        if (node < ground.heights.size())
            height = float(ground.heights[node]) * ground.heightStep + ground.heightBase;
    }

    int32_t cityKind = -1, designedKind = -1;
    if (const CitySet* city = stage->city.get()) {
        if (kind < city->kindMap.size())
            cityKind = city->kindMap[kind];
        const size_t cell = size_t(cz) * set.grid_width + size_t(cx);
        if (cell < city->cellKind.size())
            designedKind = city->cellKind[cell];
    }
    const float openHere = stage->townOpenAt(fx, fz);
    const float openCentre = stage->townOpenAt(float(cx) + 0.5f, float(cz) + 0.5f);
    const float presence = stage->cityEdgePresenceAt(x, z);
    const bool rimRule = stage->city && kind != 0 && cityKind < 0 && (flags & 1) != 0 && openCentre > 0.5f;

    float forest[4] = {-1, -1, -1, -1}, bare[4] = {-1, -1, -1, -1};
    const uint32_t m = ground.forestTexelsPerCell;
    const size_t forestTexels = size_t(ground.forestAcross) * ground.forestDown;
    if (m != 0 && forestTexels != 0) {
        const uint32_t column = std::min<uint32_t>(uint32_t(std::max(0.0f, std::floor(float(m) * fx))),
                                                   ground.forestAcross - 1);
        const uint32_t row = std::min<uint32_t>(uint32_t(std::max(0.0f, std::floor(float(m) * fz))),
                                                ground.forestDown - 1);
        const size_t at = (size_t(row) * ground.forestAcross + column) * 4;
        for (int i = 0; i < 4; ++i) {
            if (ground.forestMap.size() == forestTexels * 4)
                forest[i] = float(ground.forestMap[at + size_t(i)]) / 255.0f;
            if (ground.bareMap.size() == forestTexels * 4)
                bare[i] = float(ground.bareMap[at + size_t(i)]) / 255.0f;
        }
    }

    std::string text = strprintf(
        "ground at %.0f %.0f: cell %d %d, tile kind %u (flags %u:%s%s%s%s), cover %s; pavement %.0f, "
        "ground %.0f units up; city kind %d, designed cell kind %d; town open %.2f here, %.2f at the "
        "cell's centre; city edge presence %.2f; the rim's rule %s; texel %u %u %u; forest map density "
        "%.2f rock %.2f clearing %.2f water %.2f; bare map bare %.2f band %.2f relief's land %.2f hill "
        "%.2f\n",
        double(x), double(z), cx, cz, kind, flags, (flags & 1) ? " built ground" : "",
        (flags & 2) ? " varying water" : "", (flags & 4) ? " water" : "", (flags & 8) ? " own pavement" : "",
        coverName(cover), double(pavement), double(height), cityKind, designedKind, double(openHere),
        double(openCentre), double(presence), rimRule ? "takes its made ground for grass" : "does not apply",
        colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu, double(forest[0]), double(forest[1]),
        double(forest[2]), double(forest[3]), double(bare[0]), double(bare[1]), double(bare[2]), double(bare[3]));
    if (stage->city && (designedKind >= 0 || cityKind >= 0))
        text += buildingLines(*stage->city, set, cx, cz, x, z, designedKind, cityKind);
    if (kind != 0 && kind <= ground.buildingRanges.size())
        text += facesLine(ground, ground.buildingRanges[kind - 1], (fx - float(cx) - 0.5f) * set.cell,
                          (fz - float(cz) - 0.5f) * set.cell);
    return text;
}

} // namespace qv
