#include "city_bake_file.h"
#include "temp_folder.h"
#include "world/bake/bake_key.h"
#include "world/bake/city_bake.h"
#include "world/bake/city_bake_key.h"
#include "world/bake/pack_bits.h"
#include "world/city/plan/city_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv {
namespace {

CityPlan samplePlan()
{
    CityPlan p;
    p.originX = -120.5f;
    p.originZ = 64;
    p.cell = 6.5f;
    p.columns = 40;
    p.rows = 30;
    p.cityColumnMin = 2;
    p.cityRowMin = 3;
    p.cityColumnMax = 9;
    p.cityRowMax = 8;
    for (uint32_t i = 0; i < p.columns * p.rows; ++i)
        p.cellClass.push_back(uint8_t(i % 97 < 60 ? 1 : i % 11));
    p.streets = {{{0, 0, 10, 5, 20, 5}, 3, 9.5f, false, true, false, false, true, true}, {{1, 1, 2, 2}, 7, 12, true}};
    DesignLine line;
    line.points = {0, 0, -3, 50, 0, -4, 100, 10, -5};
    line.pointFlags = {0, 4, 6};
    WaterCrossing crossing;
    crossing.start = 12;
    crossing.end = 80;
    crossing.deckFromTitle = true;
    crossing.sideColour = {0.1f, 0.2f, 0.3f};
    crossing.hasPylons = true;
    line.crossings = {crossing, WaterCrossing{}};
    line.length = 150;
    line.expressway = 1;
    line.halfWidth = 13.2f;
    line.endOnFoot = true;
    line.section.express_lanes = 2;
    line.section.rampTaper = 90;
    p.designLines = {line, DesignLine{}};
    p.trumpetRamps = {{{1, 2, 3}, 0, {1, -1}, 10, 40, 7.5f, 1, {-1, 1}, 0, 25}};
    p.slipRoads = {{{1, 2, -3, 4, 5, -6}, 1, 1, -1, 5, 30, 6.5f, -1, 0, 0, 0, 0},
                   {{7, 8, 9}, 0, -1, 1, 2, 9, 5, 1, 1, -1, 3, 12}};
    p.streetBridges = {{{4, 5, 6, 7, 8, 9}, 10, 1, 0, 33, 4, 5, 0.6f, 0.8f, true, false, true}};
    p.interchangeCount = 3;
    p.motorwayHalfWidth = 16.25f;
    p.stadiums = {{100, 200, 0, 1, -12, 0.25f, {{0, 50, 20}, {0, 40, 36.5f}}, 220}};
    p.buildings = {{5, 6, 10, 8, 1, 0, 42, {1, 2, 6}, 77, true, 5, 6, 12, 10},
                   {15, 16, 4, 4, 0, 1, 9, {0, 0, 3}, 0, false, 15, 16, 5, 5}};
    p.roadsidePoints = {1, 2, 3.5f, 4, 5, 4.8f};
    p.cityCells = {{2, 3, 0, 2, 0, 2, true}};
    p.groundRes = 4;
    for (int i = 0; i < 2 * 16; ++i)
        p.groundSlices.push_back(uint8_t(i < 16 ? 2 : i * 9));
    for (size_t i = 0; i < p.stats.bytes().size(); ++i)
        p.stats.bytes()[i] = uint8_t(i * 37 + 1);
    return p;
}

const std::string kCityKey = "revision 4\nground 00000000000000aa\nedge 00000000000000bb\nsections 00000000000000cc\n"
                             "input city.txt 5 0000000000000001\ninput landuse.txt none\n";

std::string bakeFile(const CityPlan& plan, const std::string& key = kCityKey)
{
    test::CityBakeFile file;
    file.header(key);
    file.plan(plan);
    return file.asText();
}

TEST(CityBakeTest, AWrittenPlanIsReadBack)
{
    test::TempFolder folder;
    const CityPlan written = samplePlan();
    folder.write("city_design.bin", bakeFile(written));
    CityPlan plan;
    std::string status;
    ASSERT_TRUE(readCityDesignBake(folder.root(), kCityKey, plan, &status)) << status;
    EXPECT_EQ(status, "baked (city_design.bin)");
    EXPECT_TRUE(plan == written);
    EXPECT_EQ(plan.designLines[0].section.rampTaper, 90);
    EXPECT_EQ(plan.stats.bytes()[631], written.stats.bytes()[631]);
}

TEST(CityBakeTest, AnEmptyPlanIsReadBack)
{
    test::TempFolder folder;
    folder.write("city_design.bin", bakeFile(CityPlan{}));
    CityPlan plan;
    plan.cell = 1;
    EXPECT_TRUE(readCityDesignBake(folder.root(), kCityKey, plan, nullptr));
    EXPECT_TRUE(plan == CityPlan{});
}

std::string withHeader(uint32_t revision, uint32_t format, uint32_t statsSize)
{
    test::CityBakeFile file;
    file.header(kCityKey, revision, format, statsSize);
    file.plan(samplePlan());
    return file.asText();
}

std::string cutInsideKey()
{
    return bakeFile(samplePlan()).substr(0, 20 + 30);
}

std::string overwrite32(std::string bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
    return bytes;
}

// Where the streets' count lies: after the header, the key, its hash, nine four-byte fields
// and the cell class grid.
size_t streetsCountAt(const CityPlan& plan)
{
    return 28 + kCityKey.size() + 36 + 8 + test::packBits(plan.cellClass).size();
}

TEST(CityBakeTest, RefusalsSayWhy)
{
    const std::string good = bakeFile(samplePlan());
    const std::string otherKey =
        "revision 4\nground 00000000000000aa\nedge 00000000000000bb\nsections 00000000000000cc\n"
        "input city.txt 5 0000000000000009\ninput landuse.txt none\n";
    std::string wrongHash = good;
    wrongHash[20 + kCityKey.size()] ^= 1;
    struct Case {
        const char* name;
        std::string file;
        bool write;
        std::string status;
    };
    const Case cases[] = {
        {"no file", "", false, "no bake (city_design.bin)"},
        {"an empty file", "", true, "city_design.bin is not a bake"},
        {"15 bytes", good.substr(0, 15), true, "city_design.bin is not a bake"},
        {"another magic", "QVGB" + good.substr(4), true, "city_design.bin is not a bake"},
        // Format 2 held no slip roads past the trumpets' ramps: read as this format, its street
        // bridges would be taken for slip roads.
        {"format 2", withHeader(4, 2, 632), true, "city_design.bin is another build's format"},
        {"format 4", withHeader(4, 4, 632), true, "city_design.bin is another build's format"},
        {"another statistics size", withHeader(4, 3, 640), true, "city_design.bin is another build's format"},
        {"revision 12", withHeader(12, 3, 632), true,
         "city_design.bin is revision 12 of the design, this build's is 4"},
        {"cut inside its key", cutInsideKey(), true,
         "city_design.bin is stale: revision, ground, edge, sections, city.txt, landuse.txt changed since it was "
         "baked"},
        {"baked for another city.txt", bakeFile(samplePlan(), otherKey), true,
         "city_design.bin is stale: city.txt changed since it was baked"},
        {"the same text under another hash", wrongHash, true,
         "city_design.bin is stale: the key changed since it was baked"},
        {"a key length beyond the file", overwrite32(good, 16, 0xFFFFFFF0u), true,
         "city_design.bin is stale: revision, ground, edge, sections, city.txt, landuse.txt changed since it was "
         "baked"},
        {"one byte after the statistics", good + "x", true, "city_design.bin is damaged"},
        {"cut inside the statistics", good.substr(0, good.size() - 1), true, "city_design.bin is damaged"},
        {"a street count the bytes cannot hold", overwrite32(good, streetsCountAt(samplePlan()), 0xFFFFFFFFu), true,
         "city_design.bin is damaged"},
        {"a design line count the bytes cannot hold", overwrite32(good, streetsCountAt(samplePlan()) + 4, 4000000000u),
         true, "city_design.bin is damaged"},
    };
    for (const Case& c : cases) {
        test::TempFolder folder(c.name);
        if (c.write)
            folder.write("city_design.bin", c.file);
        CityPlan plan;
        plan.originX = 99;
        std::string status;
        EXPECT_FALSE(readCityDesignBake(folder.root(), kCityKey, plan, &status)) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(plan.originX, 99) << c.name << ": a refused bake leaves the plan alone";
        EXPECT_TRUE(plan.streets.empty()) << c.name;
    }
}

// A city_design.bin the folder holds but that cannot be read whole is no bake at all.
TEST(CityBakeTest, AnUnreadableBakeIsNoBake)
{
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"a folder under its name", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        {"past a gibibyte",
         [](const std::filesystem::path& f) {
             std::ofstream(f) << "QVCD";
             std::filesystem::resize_file(f, (uintmax_t(1) << 30) + 1); // sparse
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder(c.name);
        c.make(folder.root() / "city_design.bin");
        CityPlan plan;
        std::string status;
        EXPECT_FALSE(readCityDesignBake(folder.root(), kCityKey, plan, &status)) << c.name;
        EXPECT_EQ(status, "no bake (city_design.bin)") << c.name;
    }
}

TEST(CityBakeTest, ABakeWhosePartsDisagreeIsDamaged)
{
    // Each cross-reference the apply reads by, broken in turn in an otherwise good plan.
    struct Case {
        const char* name;
        void (*breakIt)(CityPlan&);
        std::string status;
    };
    const Case cases[] = {
        {"a cell class short of the grid", [](CityPlan& p) { p.cellClass.pop_back(); },
         "city_design.bin is damaged: its cell classes are 1199 bytes for a grid of 40 x 30 cells"},
        {"a grid wider than its classes", [](CityPlan& p) { p.columns = 41; },
         "city_design.bin is damaged: its cell classes are 1200 bytes for a grid of 41 x 30 cells"},
        {"ground rasters of no side", [](CityPlan& p) { p.groundRes = 0; },
         "city_design.bin is damaged: its ground rasters are 0 texels a side, outside 1 to 4096"},
        {"ground rasters too large", [](CityPlan& p) { p.groundRes = 4097; },
         "city_design.bin is damaged: its ground rasters are 4097 texels a side, outside 1 to 4096"},
        {"a slice byte short", [](CityPlan& p) { p.groundSlices.pop_back(); },
         "city_design.bin is damaged: its ground slices are 31 bytes, not two 4 x 4 rasters for each of its 1 "
         "city cells"},
        {"slices of another side", [](CityPlan& p) { p.groundRes = 2; },
         "city_design.bin is damaged: its ground slices are 32 bytes, not two 2 x 2 rasters for each of its 1 "
         "city cells"},
        {"a city cell more than its slices", [](CityPlan& p) { p.cityCells.push_back(p.cityCells[0]); },
         "city_design.bin is damaged: its ground slices are 32 bytes, not two 4 x 4 rasters for each of its 2 "
         "city cells"},
        {"a roadside point cut short", [](CityPlan& p) { p.roadsidePoints.pop_back(); },
         "city_design.bin is damaged: its roadside points are 5 values, not three a point"},
        {"buildings past the list", [](CityPlan& p) { p.cityCells[0].buildingCount = 3; },
         "city_design.bin is damaged: city cell 0 names buildings past the 2 it holds"},
        {"a first building that wraps", [](CityPlan& p) { p.cityCells[0].firstBuilding = 0xFFFFFFFFu; },
         "city_design.bin is damaged: city cell 0 names buildings past the 2 it holds"},
        {"roadside points past the list", [](CityPlan& p) { p.cityCells[0].firstRoadsidePoint = 1; },
         "city_design.bin is damaged: city cell 0 names roadside points past the 2 it holds"},
        {"a street bridge on no line", [](CityPlan& p) { p.streetBridges[0].line = 2; },
         "city_design.bin is damaged: street bridge 0 names line 2 of its 2"},
        {"a street bridge below none", [](CityPlan& p) { p.streetBridges[0].line = -2; },
         "city_design.bin is damaged: street bridge 0 names line -2 of its 2"},
        {"a ramp crossing no line", [](CityPlan& p) { p.trumpetRamps[0].crossedLine = 7; },
         "city_design.bin is damaged: interchange ramp 0 names line 7 of its 2"},
        {"a ramp linking no line", [](CityPlan& p) { p.trumpetRamps[0].linkLine = 2; },
         "city_design.bin is damaged: interchange ramp 0 names line 2 of its 2"},
        {"a slip road leaving no line", [](CityPlan& p) { p.slipRoads[1].lineA = 2; },
         "city_design.bin is damaged: slip road 1 names lines 2 and 1 of its 2"},
        {"a slip road meeting no line", [](CityPlan& p) { p.slipRoads[0].lineB = 2; },
         "city_design.bin is damaged: slip road 0 names lines 1 and 2 of its 2"},
        {"a slip road meeting below none", [](CityPlan& p) { p.slipRoads[0].lineB = -2; },
         "city_design.bin is damaged: slip road 0 names lines 1 and -2 of its 2"},
    };
    for (const Case& c : cases) {
        CityPlan broken = samplePlan();
        c.breakIt(broken);
        EXPECT_EQ(cityPlanDamage(broken), c.status) << c.name;
        test::TempFolder folder(c.name);
        folder.write("city_design.bin", bakeFile(broken));
        CityPlan plan;
        plan.originX = 99;
        std::string status;
        EXPECT_FALSE(readCityDesignBake(folder.root(), kCityKey, plan, &status)) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(plan.originX, 99) << c.name << ": a damaged bake leaves the plan alone";
    }
    EXPECT_EQ(cityPlanDamage(samplePlan()), "");
    // Lines of none are no fault.
    CityPlan none = samplePlan();
    none.streetBridges[0].line = -1;
    none.trumpetRamps[0].crossedLine = -1;
    EXPECT_EQ(cityPlanDamage(none), "");
}

TEST(CityBakeTest, TheStreetCountIsWhereTheTestsLookForIt)
{
    // The damaged cases above overwrite this count; a wrong offset would test nothing.
    const std::string good = bakeFile(samplePlan());
    uint32_t count = 0;
    std::memcpy(&count, good.data() + streetsCountAt(samplePlan()), 4);
    EXPECT_EQ(count, samplePlan().streets.size());
}

TEST(CityBakeTest, KeyTextNamesEveryInput)
{
    test::TempFolder folder;
    folder.write("city.txt", "kind 1\n");
    folder.write("map.u16", std::string("\x01\x00\x02\x00", 4));
    folder.write("landuse.txt", "");
    const std::string key = cityDesignBakeKeyText(folder.root(), 0xaa, 0x1234567890abcdefull, 0);
    // The inputs' hashes were worked out by hand from the key hash's definition.
    const std::string expected = R"(revision 4
ground 00000000000000aa
edge 1234567890abcdef
sections 0000000000000000
input terrain.txt none
input map.u16 4 9152ce983066ae50
input kinds.bin none
input pages.bin none
input palettes.bin none
input landuse.txt 0 14650fb0739d0383
input city.txt 7 b3bce345645bc10c
input city_plan.txt none
input city_ground.u8 none
input city_zone.u8 none
)";
    EXPECT_EQ(key, expected);
}

// Worked out by hand from the key hash's definition: the measures' bytes one at a time, then
// the samples eight bytes to a word and the five or four bytes left one at a time.
TEST(CityBakeTest, DigestsOfTheGroundAndTheEdge)
{
    const CityGroundShape shape{0.5f, 2.0f, 4, 9, 9, 8, 16, 16};
    const std::vector<uint16_t> heights = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> cover(9, 7);
    EXPECT_EQ(cityGroundDigest(shape, heights, cover), 0x574d4f85e5d44ce6ull);
    const std::vector<uint16_t> texels = {1, 2, 3, 4, 5, 65535};
    EXPECT_EQ(cityEdgeDigest(-10, 20, 0.25f, 3, 2, texels), 0x00bd718ffbed7038ull);
}

TEST(CityBakeTest, EverySectionValueReachesItsDigest)
{
    const RoadSection motorway;
    RoadSection expressway;
    const uint64_t before = citySectionsDigest(motorway, expressway);
    expressway.tunnelGrade = 0.07f;
    EXPECT_NE(citySectionsDigest(motorway, expressway), before);
    EXPECT_NE(citySectionsDigest(expressway, motorway), citySectionsDigest(motorway, expressway));
}

TEST(CityBakeTest, CrlfTextsGiveTheSameKeyAndTheBakeIsTaken)
{
    test::TempFolder lf("lf");
    test::TempFolder crlf("crlf");
    lf.write("city.txt", "kind 1\nkind 2\n");
    crlf.write("city.txt", "kind 1\r\nkind 2\r\n");
    // Only texts lose their carriage returns; a grid's bytes are taken as they are.
    lf.write("city_zone.u8", "\r\n");
    crlf.write("city_zone.u8", "\r\n");
    const std::string lfKey = cityDesignBakeKeyText(lf.root(), 1, 2, 3);
    const std::string crlfKey = cityDesignBakeKeyText(crlf.root(), 1, 2, 3);
    EXPECT_EQ(crlfKey, lfKey);
    EXPECT_NE(lfKey.find("input city_zone.u8 2 "), std::string::npos);

    crlf.write("city_design.bin", bakeFile(samplePlan(), lfKey));
    CityPlan plan;
    std::string status;
    EXPECT_TRUE(readCityDesignBake(crlf.root(), crlfKey, plan, &status));
    EXPECT_EQ(status, "baked (city_design.bin)");
}

} // namespace
} // namespace qv
