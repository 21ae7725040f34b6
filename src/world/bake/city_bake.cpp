#include "world/bake/city_bake.h"

#include "platform/file_read.h"
#include "world/bake/bake_budget.h"
#include "world/bake/bake_buffer.h"
#include "world/bake/bake_key.h"
#include "world/city/plan/city_design_params.h"
#include "world/city/plan/city_plan.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace qv {

namespace {

// Each record's size on the file with every list in it empty: what a count of them must find
// left in the file before the list is sized.
constexpr uint64_t kStreetLineSmallest = 15;
constexpr uint64_t kWaterCrossingSize = 66;
constexpr uint64_t kInterchangeRampSmallest = 48;
constexpr uint64_t kSlipRoadSmallest = 48;
constexpr uint64_t kStreetBridgeSmallest = 39;
constexpr uint64_t kStadiumSiteSmallest = 32;
constexpr uint64_t kBuildingSize = 52;
constexpr uint64_t kCityCellSize = 25;

void readFloats(BakeBuffer& in, float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        in.read(values[i]);
}

void readSection(BakeBuffer& in, RoadSection& section)
{
    // Forty four-byte values as the section lies in memory.
    std::array<uint32_t, 40> words{};
    for (uint32_t& word : words)
        in.read(word);
    static_assert(std::is_trivially_copyable_v<RoadSection> && sizeof(RoadSection) == sizeof words);
    std::memcpy(static_cast<void*>(&section), words.data(), sizeof section);
}

void readStreetLine(BakeBuffer& in, StreetLine& line)
{
    in.readFloats(line.points);
    in.readByte(line.kind);
    in.read(line.width);
    in.readBool(line.noEnds);
    in.readBool(line.startJoined);
    in.readBool(line.endJoined);
    in.readBool(line.startCut);
    in.readBool(line.endCut);
    in.readBool(line.live);
}

void readWaterCrossing(BakeBuffer& in, WaterCrossing& crossing)
{
    in.read(crossing.start);
    in.read(crossing.end);
    for (float* value :
         {&crossing.deckDepth, &crossing.titleSpan, &crossing.pylonWidth, &crossing.pylonOffset, &crossing.pylonHeight})
        in.read(*value);
    in.readBool(crossing.deckFromTitle);
    for (auto* colour : {&crossing.deckColour, &crossing.sideColour, &crossing.pylonColour})
        readFloats(in, colour->data(), 3);
    in.readBool(crossing.hasPylons);
}

void readDesignLine(BakeBuffer& in, DesignLine& line)
{
    in.readFloats(line.points);
    in.readBytes(line.pointFlags);
    in.readRecords(line.crossings, kWaterCrossingSize, readWaterCrossing);
    in.read(line.length);
    in.readByte(line.expressway);
    in.read(line.halfWidth);
    in.readBool(line.startOnFoot);
    in.readBool(line.endOnFoot);
    readSection(in, line.section);
}

void readInterchangeRamp(BakeBuffer& in, InterchangeRamp& ramp)
{
    in.readFloats(ramp.points);
    in.read(ramp.crossedLine);
    in.read(ramp.crossedSides[0]);
    in.read(ramp.crossedSides[1]);
    in.read(ramp.crossedFrom);
    in.read(ramp.crossedTo);
    in.read(ramp.width);
    in.read(ramp.linkLine);
    in.read(ramp.linkSides[0]);
    in.read(ramp.linkSides[1]);
    in.read(ramp.linkFrom);
    in.read(ramp.linkTo);
}

void readSlipRoad(BakeBuffer& in, CitySlipRoad& road)
{
    in.readFloats(road.points);
    in.read(road.lineA);
    in.read(road.sideA);
    in.read(road.pathSideA);
    in.read(road.sA0);
    in.read(road.sA1);
    in.read(road.width);
    in.read(road.lineB);
    in.read(road.sideB);
    in.read(road.pathSideB);
    in.read(road.sB0);
    in.read(road.sB1);
}

void readStreetBridge(BakeBuffer& in, StreetBridge& bridge)
{
    in.readFloats(bridge.points);
    in.read(bridge.width);
    in.read(bridge.shaderClass);
    in.read(bridge.line);
    in.read(bridge.along);
    in.read(bridge.x);
    in.read(bridge.z);
    in.read(bridge.dirX);
    in.read(bridge.dirZ);
    in.readBool(bridge.atInterchange);
    in.readBool(bridge.sideStreet);
    in.readBool(bridge.overCut);
}

void readStadiumSite(BakeBuffer& in, StadiumSite& site)
{
    in.read(site.x);
    in.read(site.z);
    in.read(site.facingCos);
    in.read(site.facingSin);
    in.read(site.height);
    in.read(site.seed);
    std::vector<float> rows;
    in.readFloats(rows);
    for (size_t r = 0; 3 * r + 2 < rows.size(); ++r)
        site.parkingRows.push_back({rows[3 * r], rows[3 * r + 1], rows[3 * r + 2]});
    in.read(site.bays);
}

void readBuilding(BakeBuffer& in, PlanBuilding& building)
{
    in.read(building.x);
    in.read(building.z);
    in.read(building.halfLength);
    in.read(building.halfWidth);
    in.read(building.dirX);
    in.read(building.dirZ);
    in.read(building.height);
    for (uint8_t& byte : building.bytes)
        in.readByte(byte);
    in.read(building.rank);
    in.readBool(building.shaft);
    in.read(building.lotX);
    in.read(building.lotZ);
    in.read(building.lotHalfLength);
    in.read(building.lotHalfWidth);
}

void readCityCell(BakeBuffer& in, CityCell& cell)
{
    in.read(cell.column);
    in.read(cell.row);
    in.read(cell.firstBuilding);
    in.read(cell.buildingCount);
    in.read(cell.firstRoadsidePoint);
    in.read(cell.roadsidePointCount);
    in.readBool(cell.flag);
}

// Whether a line index a record names is one of the plan's lines, or -1 for none.
bool lineIndexHolds(int32_t line, size_t lines)
{
    return line >= -1 && (line < 0 || size_t(line) < lines);
}

bool setStatus(std::string* status, std::string sentence, bool result)
{
    if (status)
        *status = std::move(sentence);
    return result;
}

} // namespace

void readCityDesignBakeFields(BakeBuffer& in, CityPlan& plan)
{
    in.read(plan.originX);
    in.read(plan.originZ);
    in.read(plan.cell);
    in.read(plan.columns);
    in.read(plan.rows);
    in.read(plan.cityColumnMin);
    in.read(plan.cityRowMin);
    in.read(plan.cityColumnMax);
    in.read(plan.cityRowMax);
    in.readPackBits(plan.cellClass);
    in.readRecords(plan.streets, kStreetLineSmallest, readStreetLine);
    in.readRecords(plan.designLines, bakeRecordMinSize(), readDesignLine);
    in.readRecords(plan.trumpetRamps, kInterchangeRampSmallest, readInterchangeRamp);
    in.readRecords(plan.slipRoads, kSlipRoadSmallest, readSlipRoad);
    in.readRecords(plan.streetBridges, kStreetBridgeSmallest, readStreetBridge);
    in.read(plan.interchangeCount);
    in.read(plan.motorwayHalfWidth);
    in.readRecords(plan.stadiums, kStadiumSiteSmallest, readStadiumSite);
    in.readRecords(plan.buildings, kBuildingSize, readBuilding);
    in.readFloats(plan.roadsidePoints);
    in.readRecords(plan.cityCells, kCityCellSize, readCityCell);
    in.read(plan.groundRes);
    in.readPackBits(plan.groundSlices);
    in.readRaw(plan.stats.bytes().data(), plan.stats.bytes().size());
}

std::string cityPlanDamage(const CityPlan& plan)
{
    const std::string lead = "city_design.bin is damaged: ";
    if (plan.cellClass.size() != uint64_t(plan.columns) * plan.rows)
        return lead + "its cell classes are " + std::to_string(plan.cellClass.size()) + " bytes for a grid of " +
               std::to_string(plan.columns) + " x " + std::to_string(plan.rows) + " cells";
    if (plan.groundRes < 1 || plan.groundRes > kMostGroundRes)
        return lead + "its ground rasters are " + std::to_string(plan.groundRes) + " texels a side, outside 1 to " +
               std::to_string(kMostGroundRes);
    const uint64_t sliceBytes = 2 * uint64_t(plan.groundRes) * plan.groundRes;
    if (plan.groundSlices.size() != plan.cityCells.size() * sliceBytes)
        return lead + "its ground slices are " + std::to_string(plan.groundSlices.size()) + " bytes, not two " +
               std::to_string(plan.groundRes) + " x " + std::to_string(plan.groundRes) + " rasters for each of its " +
               std::to_string(plan.cityCells.size()) + " city cells";
    if (plan.roadsidePoints.size() % 3 != 0)
        return lead + "its roadside points are " + std::to_string(plan.roadsidePoints.size()) +
               " values, not three a point";
    const uint64_t points = plan.roadsidePoints.size() / 3;
    for (size_t i = 0; i < plan.cityCells.size(); ++i) {
        const CityCell& cell = plan.cityCells[i];
        if (uint64_t(cell.firstBuilding) + cell.buildingCount > plan.buildings.size())
            return lead + "city cell " + std::to_string(i) + " names buildings past the " +
                   std::to_string(plan.buildings.size()) + " it holds";
        if (uint64_t(cell.firstRoadsidePoint) + cell.roadsidePointCount > points)
            return lead + "city cell " + std::to_string(i) + " names roadside points past the " +
                   std::to_string(points) + " it holds";
    }
    const size_t lines = plan.designLines.size();
    for (size_t i = 0; i < plan.streetBridges.size(); ++i)
        if (!lineIndexHolds(plan.streetBridges[i].line, lines))
            return lead + "street bridge " + std::to_string(i) + " names line " +
                   std::to_string(plan.streetBridges[i].line) + " of its " + std::to_string(lines);
    for (size_t i = 0; i < plan.trumpetRamps.size(); ++i) {
        const InterchangeRamp& ramp = plan.trumpetRamps[i];
        for (int32_t line : {ramp.crossedLine, ramp.linkLine})
            if (!lineIndexHolds(line, lines))
                return lead + "interchange ramp " + std::to_string(i) + " names line " + std::to_string(line) +
                       " of its " + std::to_string(lines);
    }
    for (size_t i = 0; i < plan.slipRoads.size(); ++i) {
        const CitySlipRoad& road = plan.slipRoads[i];
        // A slip road always leaves a line; only its far end may meet none.
        const bool holds = road.lineA < lines && lineIndexHolds(road.lineB, lines);
        if (!holds)
            return lead + "slip road " + std::to_string(i) + " names lines " + std::to_string(road.lineA) + " and " +
                   std::to_string(road.lineB) + " of its " + std::to_string(lines);
    }
    return {};
}

bool readCityDesignBake(const std::filesystem::path& folder, const std::string& currentKey, CityPlan& plan,
                        std::string* status)
{
    // A large city's design, far under this.
    constexpr plat::FileCap bakeCap{"a city design bake", 1u << 30};
    std::vector<uint8_t> bytes;
    std::string why;
    // Missing, unreadable or past the cap, the folder has no bake to take.
    if (!plat::readFileInFolder(folder, folder / "city_design.bin", bakeCap, bytes, why))
        return setStatus(status, "no bake (city_design.bin)", false);

    BakeBuffer in(bytes);
    uint32_t magic = 0, format = 0, revision = 0, statsSize = 0;
    in.readRaw(&magic, 4);
    in.read(format);
    in.read(revision);
    in.read(statsSize);
    if (!in.good() || std::memcmp(&magic, "QVCD", 4) != 0)
        return setStatus(status, "city_design.bin is not a bake", false);
    if (format != cityDesignFormat || statsSize != cityDesignStatsSize)
        return setStatus(status, "city_design.bin is another build's format", false);
    if (revision != cityDesignRevision)
        return setStatus(status,
                         "city_design.bin is revision " + std::to_string(revision) +
                             " of the design, this build's is " + std::to_string(cityDesignRevision),
                         false);

    std::string storedKey;
    uint64_t storedHash = 0;
    in.readText(storedKey);
    in.readRaw(&storedHash, 8);
    if (in.good() && storedHash == bakeKeyHash(currentKey) && storedKey == currentKey) {
        CityPlan read;
        readCityDesignBakeFields(in, read);
        if (!in.good() || !in.finished())
            return setStatus(status, "city_design.bin is damaged", false);
        // The apply reads the slices, the cells' ranges and the lines by these counts and
        // indexes, so a plan whose parts do not agree is refused whole.
        std::string damage = cityPlanDamage(read);
        if (!damage.empty())
            return setStatus(status, std::move(damage), false);
        plan = std::move(read);
        return setStatus(status, "baked (city_design.bin)", true);
    }
    return setStatus(status,
                     "city_design.bin is stale: " + describeKeyChanges(storedKey, currentKey) +
                         " changed since it was baked",
                     false);
}

} // namespace qv
