#pragma once
// Writes city design bakes the way their maker does, field by field, for the reader to take.

#include "world/bake/bake_key.h"
#include "world/bake/city_bake.h"
#include "world/bake/pack_bits.h"
#include "world/city/plan/city_plan.h"

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {

class CityBakeFile {
public:
    void u32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void i32(int32_t value) { u32(uint32_t(value)); }
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void u64(uint64_t value)
    {
        u32(uint32_t(value));
        u32(uint32_t(value >> 32));
    }
    void byte(uint8_t value) { bytes.push_back(value); }
    void flag(bool value) { bytes.push_back(value ? 1 : 0); }
    void raw(const void* data, size_t count)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
    }
    void text(const std::string& value) { raw(value.data(), value.size()); }
    void floats(const std::vector<float>& list)
    {
        u32(uint32_t(list.size()));
        for (float f : list)
            f32(f);
    }
    void byteList(const std::vector<uint8_t>& list)
    {
        u32(uint32_t(list.size()));
        raw(list.data(), list.size());
    }
    void packed(const std::vector<uint8_t>& grid)
    {
        const std::vector<uint8_t> packedBytes = test::packBits(grid);
        u32(uint32_t(grid.size()));
        byteList(packedBytes);
    }

    void header(const std::string& key, uint32_t revision = cityDesignRevision, uint32_t format = cityDesignFormat,
                uint32_t statsSize = cityDesignStatsSize)
    {
        text("QVCD");
        u32(format);
        u32(revision);
        u32(statsSize);
        u32(uint32_t(key.size()));
        text(key);
        u64(bakeKeyHash(key));
    }

    void plan(const CityPlan& p)
    {
        f32(p.originX);
        f32(p.originZ);
        f32(p.cell);
        u32(p.columns);
        u32(p.rows);
        i32(p.cityColumnMin);
        i32(p.cityRowMin);
        i32(p.cityColumnMax);
        i32(p.cityRowMax);
        packed(p.cellClass);
        u32(uint32_t(p.streets.size()));
        for (const StreetLine& s : p.streets) {
            floats(s.points);
            byte(s.kind);
            f32(s.width);
            for (bool b : {s.noEnds, s.startJoined, s.endJoined, s.startCut, s.endCut, s.live})
                flag(b);
        }
        u32(uint32_t(p.designLines.size()));
        for (const DesignLine& d : p.designLines) {
            floats(d.points);
            byteList(d.pointFlags);
            u32(uint32_t(d.crossings.size()));
            for (const WaterCrossing& c : d.crossings) {
                for (float f : {c.start, c.end, c.deckDepth, c.titleSpan, c.pylonWidth, c.pylonOffset, c.pylonHeight})
                    f32(f);
                flag(c.deckFromTitle);
                for (const auto* colour : {&c.deckColour, &c.sideColour, &c.pylonColour})
                    for (float f : *colour)
                        f32(f);
                flag(c.hasPylons);
            }
            f32(d.length);
            byte(d.expressway);
            f32(d.halfWidth);
            flag(d.startOnFoot);
            flag(d.endOnFoot);
            raw(&d.section, sizeof d.section);
        }
        u32(uint32_t(p.trumpetRamps.size()));
        for (const InterchangeRamp& r : p.trumpetRamps) {
            floats(r.points);
            i32(r.crossedLine);
            i32(r.crossedSides[0]);
            i32(r.crossedSides[1]);
            f32(r.crossedFrom);
            f32(r.crossedTo);
            f32(r.width);
            i32(r.linkLine);
            i32(r.linkSides[0]);
            i32(r.linkSides[1]);
            f32(r.linkFrom);
            f32(r.linkTo);
        }
        u32(uint32_t(p.slipRoads.size()));
        for (const CitySlipRoad& r : p.slipRoads) {
            floats(r.points);
            u32(r.lineA);
            i32(r.sideA);
            i32(r.pathSideA);
            f32(r.sA0);
            f32(r.sA1);
            f32(r.width);
            i32(r.lineB);
            i32(r.sideB);
            i32(r.pathSideB);
            f32(r.sB0);
            f32(r.sB1);
        }
        u32(uint32_t(p.streetBridges.size()));
        for (const StreetBridge& b : p.streetBridges) {
            floats(b.points);
            f32(b.width);
            u32(b.shaderClass);
            i32(b.line);
            for (float f : {b.along, b.x, b.z, b.dirX, b.dirZ})
                f32(f);
            flag(b.atInterchange);
            flag(b.sideStreet);
            flag(b.overCut);
        }
        u32(p.interchangeCount);
        f32(p.motorwayHalfWidth);
        u32(uint32_t(p.stadiums.size()));
        for (const StadiumSite& s : p.stadiums) {
            for (float f : {s.x, s.z, s.facingCos, s.facingSin, s.height, s.seed})
                f32(f);
            u32(uint32_t(3 * s.parkingRows.size()));
            for (const ParkingRow& row : s.parkingRows)
                for (float f : {row.start, row.end, row.nearEdge})
                    f32(f);
            u32(s.bays);
        }
        u32(uint32_t(p.buildings.size()));
        for (const PlanBuilding& b : p.buildings) {
            for (float f : {b.x, b.z, b.halfLength, b.halfWidth, b.dirX, b.dirZ, b.height})
                f32(f);
            raw(b.bytes.data(), 3);
            f32(b.rank);
            flag(b.shaft);
            for (float f : {b.lotX, b.lotZ, b.lotHalfLength, b.lotHalfWidth})
                f32(f);
        }
        floats(p.roadsidePoints);
        u32(uint32_t(p.cityCells.size()));
        for (const CityCell& c : p.cityCells) {
            i32(c.column);
            i32(c.row);
            for (uint32_t v : {c.firstBuilding, c.buildingCount, c.firstRoadsidePoint, c.roadsidePointCount})
                u32(v);
            flag(c.flag);
        }
        u32(p.groundRes);
        packed(p.groundSlices);
        raw(p.stats.bytes().data(), p.stats.bytes().size());
    }

    std::string asText() const { return {bytes.begin(), bytes.end()}; }

    std::vector<uint8_t> bytes;
};

} // namespace qv::test
