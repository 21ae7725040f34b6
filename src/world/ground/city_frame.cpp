// The city's frame: its cells in view sorted into distance bands, the cells each shadow
// cascade needs, the structure meshes' ranges in view and in each cascade, and the City
// block the city's and the ground's programs read.
#include "world/ground/terrain_stage.h"

#include "world/city/plan/city_set.h"
#include "world/ground/city_cull.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

namespace {

// Depths past which a cell is drawn in the middle and the far band.
constexpr float kCityMiddleDepth = 15000;
constexpr float kCityFarDepth = 65536;
// The widest row of ground slices the city's programs lay out.
constexpr uint32_t kSliceRowTexels = 16384;

// A cell of the city with its kind, and the box its buildings and cars stand in.
struct FrameCityCell {
    int32_t column = 0;
    int32_t row = 0;
    uint32_t kind = 0;
    float centreX = 0, centreZ = 0;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
};

uint32_t sliceColumns(uint32_t groundRes, int64_t slices)
{
    const uint64_t wanted = uint64_t(std::max<int64_t>(slices, 1));
    uint64_t n = 1;
    while (n * n < wanted)
        ++n;
    return uint32_t(std::max<uint64_t>(1, std::min<uint64_t>(kSliceRowTexels / std::max(groundRes, 1u), n)));
}

void fillMeadowRows(const GroundMeadow& meadow, bool withoutCity, CityConstants& block)
{
    block.cMeadow[0] = {meadow.originX, meadow.originZ, meadow.zoneTexelsPerUnit, meadow.colourTexelsPerUnit};
    block.cMeadow[1] = {float(meadow.zoneAcross), float(meadow.zoneDown), withoutCity ? 1.0f : 0.0f, 0};
}

// Adds a range to a list, joining it to the last one when that ends where it begins.
void addRange(std::vector<IndexRange>& list, uint32_t first, uint32_t count)
{
    if (!list.empty() && list.back()[0] + list.back()[1] == first)
        list.back()[1] += count;
    else
        list.push_back({first, count});
}

} // namespace

void TerrainStage::prepareCityFrame()
{
    cityDraws.clear();
    for (std::vector<IndexRange>& list : structureRanges)
        list.clear();
    cityGroups = {};
    cityCellsCulled = 0;
    cityBuildingsLeft = {};
    cityCarsLeft = {};
    cascadeBuildingsUnspanned = {};
    cascadeChunksUnspanned = {};
    cityConstants = {};
    if (!options || !options->terrainCity || !cityAllowed || cityGivenUp || !city) {
        if (!city && cityReady && meadow.coloured())
            fillMeadowRows(meadow, true, cityConstants);
        return;
    }
    if (!city->built || !cityReady || !set)
        return;
    const CitySet& c = *city;

    CityConstants& block = cityConstants;
    block.cCtl = {1, c.units, c.parapet_m, float(options->terrainShow)};
    for (size_t i = 0; i < std::min(c.styles.size(), kCityStyles); ++i) {
        const CityStyle& style = c.styles[i];
        block.cStyleA[i] = {style.storeyHeight, style.lo0, style.hi0, float(style.arch)};
        block.cStyleB[i] = {style.lo1, style.hi1, 0, 0};
    }
    block.cMisc = {float(c.ground_res), float(uint32_t(c.kinds.size())), c.cell,
                   float(sliceColumns(c.ground_res, c.rasterCount))};
    block.cSun = {sunRaw[0], sunRaw[1], sunRaw[2], 0};
    fillMeadowRows(meadow, false, block);
    const CityRoadNet& net = design.roadNet;
    const uint32_t segments = uint32_t(net.pieces.size() / kRoadPieceValues);
    block.cRoadNet[0] = {net.minX, net.minZ, net.cell, 0};
    block.cRoadNet[1] = {float(net.cols), float(net.rows), float(segments),
                         design.designed && segments > 0 ? 1.0f : 0.0f};

    // The cells that carry buildings or cars: the city's own cell kinds, else the map's.
    std::vector<FrameCityCell> cells;
    const auto carries = [&c](int64_t kind) {
        return kind >= 0 && size_t(kind) < c.kinds.size() &&
               (c.kinds[size_t(kind)].buildingCount > 0 || c.kinds[size_t(kind)].vehicleCount > 0);
    };
    for (uint32_t row = 0; row < set->grid_height; ++row)
        for (uint32_t column = 0; column < set->grid_width; ++column) {
            const size_t at = size_t(row) * set->grid_width + column;
            int64_t kind = -1;
            if (!c.cellKind.empty() && at < c.cellKind.size() && c.cellKind[at] >= 0) {
                kind = c.cellKind[at];
            } else {
                const uint32_t mapKind = at < set->map.size() ? set->map[at] & 0x1FFu : 0;
                if (mapKind == 0 || mapKind >= c.kindMap.size() || c.kindMap[mapKind] < 0)
                    continue;
                kind = c.kindMap[mapKind];
            }
            if (carries(kind))
                cells.push_back({int32_t(column), int32_t(row), uint32_t(kind)});
        }
    for (const std::array<uint32_t, 3>& extra : c.suburbHouses)
        if (carries(int32_t(extra[2])))
            cells.push_back({int32_t(extra[0]), int32_t(extra[1]), extra[2]});

    const float half = set->cell * 0.5f;
    for (FrameCityCell& cell : cells) {
        const CityKind& kind = c.kinds[cell.kind];
        cell.centreX = (float(set->origin_x) + float(cell.column) + 0.5f) * set->cell;
        cell.centreZ = (float(set->origin_z) + float(cell.row) + 0.5f) * set->cell;
        cell.x0 = cell.centreX - half - kind.reach;
        cell.x1 = cell.centreX + half + kind.reach;
        cell.z0 = cell.centreZ - half - kind.reach;
        cell.z1 = cell.centreZ + half + kind.reach;
        cell.y0 = kind.base - kind.top;
        cell.y1 = kind.base;
    }

    const auto zoneOf = [&c](const FrameCityCell& cell) {
        const size_t zoneAt = size_t(uint32_t(cell.row)) * c.zoneWidth + uint32_t(cell.column);
        return cell.column >= 0 && cell.row >= 0 && uint32_t(cell.column) < c.zoneWidth &&
                       uint32_t(cell.row) < c.zoneHeight && zoneAt < c.zones.size()
                   ? float(c.zones[zoneAt]) / 255
                   : 0.0f;
    };
    // A record of `count` of the cell's buildings or cars from its `first` on.
    const auto appendRun = [&](CityGroup group, const FrameCityCell& cell, bool cars, uint32_t first, uint32_t count) {
        const CityKind& kind = c.kinds[cell.kind];
        CityDrawGroup& g = cityGroups[group];
        CityCellDraw draw;
        draw.centreX = cell.centreX;
        draw.centreZ = cell.centreZ;
        draw.zone = zoneOf(cell);
        draw.cityKind = float(cell.kind);
        draw.firstInstance = float(g.instances);
        draw.instances = float(count);
        draw.base = kind.base;
        draw.firstCar = float(cars ? kind.firstVehicle + first : first);
        cityDraws.push_back(draw);
        ++g.records;
        g.instances += count;
    };
    const auto append = [&](CityGroup group, const FrameCityCell& cell, bool cars) {
        const CityKind& kind = c.kinds[cell.kind];
        appendRun(group, cell, cars, 0, cars ? kind.vehicleCount : kind.buildingCount);
    };
    // Walks `count` buildings or cars by their form, counting those left out into `left` and
    // handing each run of one drawn form to `emit` (form, first, count).
    const auto walkRuns = [](uint32_t count, const auto& formOf, std::array<uint32_t, 3>& left, const auto& emit) {
        CityBuildingForm runForm = CityBuildingForm::OutOfView;
        uint32_t runFirst = 0;
        for (uint32_t k = 0; k <= count; ++k) {
            const CityBuildingForm form = k < count ? formOf(k) : CityBuildingForm::OutOfView;
            if (k < count && form < CityBuildingForm::Short)
                ++left[size_t(form)];
            if (k == count || form != runForm) {
                if (runForm >= CityBuildingForm::Short && k > runFirst)
                    emit(runForm, runFirst, k - runFirst);
                runForm = form;
                runFirst = k;
            }
        }
    };
    // A cell of the near or middle band: its buildings whole in the near group (the middle
    // band's only in their short form), those in their short form in runs for the middle
    // group, the rest counted by why they are left out. A kind whose buildings the set does
    // not hold is drawn whole.
    struct Run {
        const FrameCityCell* cell;
        uint32_t first, count;
    };
    std::vector<Run> shortRuns;
    const auto appendBuildings = [&](const FrameCityCell& cell, bool middleBand) {
        const CityKind& kind = c.kinds[cell.kind];
        if (uint64_t(kind.firstBuilding) + kind.buildingCount > c.buildings.size()) {
            if (middleBand)
                shortRuns.push_back({&cell, 0, kind.buildingCount});
            else
                append(kCityNear, cell, false);
            return;
        }
        const float zone = zoneOf(cell);
        const auto formOf = [&](uint32_t k) {
            const CityBuildingForm form = cityBuildingForm(*this, c, c.buildings[kind.firstBuilding + k], cell.centreX,
                                                           cell.centreZ, kind.base, zone);
            return middleBand ? std::min(form, CityBuildingForm::Short) : form;
        };
        walkRuns(kind.buildingCount, formOf, cityBuildingsLeft, [&](CityBuildingForm form, uint32_t first, uint32_t n) {
            if (form == CityBuildingForm::Whole)
                appendRun(kCityNear, cell, false, first, n);
            else
                shortRuns.push_back({&cell, first, n});
        });
    };
    const auto appendCars = [&](const FrameCityCell& cell) {
        const CityKind& kind = c.kinds[cell.kind];
        if (uint64_t(kind.firstVehicle) + kind.vehicleCount > c.vehicles.size()) {
            append(kCityCars, cell, true);
            return;
        }
        const auto formOf = [&](uint32_t k) {
            return cityCarForm(*this, c, c.vehicles[kind.firstVehicle + k], cell.centreX, cell.centreZ);
        };
        walkRuns(kind.vehicleCount, formOf, cityCarsLeft,
                 [&](CityBuildingForm, uint32_t first, uint32_t n) { appendRun(kCityCars, cell, true, first, n); });
    };
    const auto buildings = [&c](const FrameCityCell& cell) { return c.kinds[cell.kind].buildingCount > 0; };

    const float trafficReach = options->cityTrafficRange * 1000 / std::max(c.units, 0.0001f);
    std::vector<const FrameCityCell*> middle, cars, far;
    for (const FrameCityCell& cell : cells) {
        float nearest = 0;
        if (boxOutsideView(cell.x0, cell.x1, cell.y0, cell.y1, cell.z0, cell.z1, &nearest)) {
            ++cityCellsCulled;
            continue;
        }
        if (trafficReach >= nearest)
            cars.push_back(&cell);
        if (nearest > kCityFarDepth)
            far.push_back(&cell);
        else if (buildings(cell))
            appendBuildings(cell, nearest > kCityMiddleDepth);
    }
    for (size_t cascade = 0; cascade < 3; ++cascade) {
        const CityGroup group = CityGroup(kCityCascade0 + cascade);
        cityGroups[group].first = uint32_t(cityDraws.size());
        if (!cascades[cascade].enabled)
            continue;
        const ShadowCascade& slice = cascades[cascade];
        for (const FrameCityCell& cell : cells) {
            if (!buildings(cell) || !slice.overlapsBox(cell.x0, cell.x1, cell.y0, cell.y1, cell.z0, cell.z1))
                continue;
            // Of a cell that may cast, the buildings whose own boxes may and span a texel's
            // centre of the map (one that spans none writes no texel), in runs.
            const CityKind& kind = c.kinds[cell.kind];
            if (uint64_t(kind.firstBuilding) + kind.buildingCount > c.buildings.size()) {
                append(group, cell, false);
                continue;
            }
            const float zone = zoneOf(cell);
            const auto formOf = [&](uint32_t k) {
                const std::array<float, 6> b = cityBuildingBox(c, c.buildings[kind.firstBuilding + k], cell.centreX,
                                                               cell.centreZ, kind.base, zone);
                if (!slice.overlapsBox(b[0], b[1], b[2], b[3], b[4], b[5]))
                    return CityBuildingForm::OutOfView;
                if (!slice.boxSpansTexelCentre(b[0], b[1], b[2], b[3], b[4], b[5])) {
                    ++cascadeBuildingsUnspanned[cascade];
                    return CityBuildingForm::OutOfView;
                }
                return CityBuildingForm::Short;
            };
            std::array<uint32_t, 3> outside{};
            walkRuns(kind.buildingCount, formOf, outside,
                     [&](CityBuildingForm, uint32_t first, uint32_t n) { appendRun(group, cell, false, first, n); });
        }
    }
    cityGroups[kCityMiddle].first = uint32_t(cityDraws.size());
    for (const Run& run : shortRuns)
        appendRun(kCityMiddle, *run.cell, false, run.first, run.count);
    cityGroups[kCityCars].first = uint32_t(cityDraws.size());
    for (const FrameCityCell* cell : cars)
        if (c.kinds[cell->kind].vehicleCount > 0)
            appendCars(*cell);
    cityGroups[kCityFar].first = uint32_t(cityDraws.size());
    for (const FrameCityCell* cell : far)
        if (buildings(*cell))
            append(kCityFar, *cell, false);

    // The structure lists are cut from the chunks of the structure meshes, one box a chunk: the
    // picture's leave out a chunk covering less than a pixel, as they do a building, and a
    // cascade's a chunk that spans no texel's centre of its map.
    for (const StructChunk& box : cityStructures.chunks) {
        float nearest = 0;
        if (!boxOutsideView(box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ, &nearest) &&
            cityBoxPixels(*this, {box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ}) >= 1)
            addRange(structureRanges[nearest <= kCityFarDepth ? kStructuresNear : kStructuresFar], box.firstVertex,
                     box.vertexCount);
        for (size_t cascade = 0; cascade < 3; ++cascade) {
            const ShadowCascade& slice = cascades[cascade];
            if (!slice.enabled || !slice.overlapsBox(box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ))
                continue;
            if (slice.boxSpansTexelCentre(box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ))
                addRange(structureRanges[kStructuresCascade0 + cascade], box.firstVertex, box.vertexCount);
            else
                ++cascadeChunksUnspanned[cascade];
        }
    }
}

} // namespace qv
