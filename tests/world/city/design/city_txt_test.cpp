#include "world/city/plan/city_set.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

constexpr uint32_t kGridWidth = 4;
constexpr uint32_t kGridHeight = 3;
constexpr uint32_t kKindCount = 40;

// A city folder with the given city.txt; the answer and the reason of reading it.
struct CityRead {
    bool ok = false;
    std::string error;
};

CityRead readCity(const test::TempFolder& folder, CitySet& city, float groundUnit = 0.25f, float groundCell = 256)
{
    CityRead read;
    read.ok = city.readCityTxt(folder.root(), kGridWidth, kGridHeight, kKindCount, &read.error, groundUnit, groundCell);
    return read;
}

// Kind lines for the numbers 1 to count.
std::string kinds(uint32_t count)
{
    std::string lines;
    for (uint32_t k = 1; k <= count; ++k)
        lines += "kind " + std::to_string(k) + " cells 1 base 0\n";
    return lines;
}

const std::string kStyles = "style 0 house 3 1 2 1 3\nstyle 1 office 3.5 4 10 8 20\n";

TEST(CityTxtTest, EachRefusalSaysWhy)
{
    struct Case {
        std::string text;
        std::string error;
        float groundUnit = 0.25f;
        float groundCell = 256;
    };
    const std::vector<Case> cases = {
        {"", "city.txt has no `end`: a truncated file is not read as a smaller city"},
        {"version 1\nunits 0.25\n", "city.txt has no `end`: a truncated file is not read as a smaller city"},
        {"version 1\nstyle 0 house 3 1 2\nend\n", "a style line city.txt cannot read: style 0 house 3 1 2"},
        {"version 1\nstyle 1 house 3 1 2 1 3 # numbered late\nend\n",
         "styles must be numbered in order: style 1 house 3 1 2 1 3 "},
        {"version 1\nstyle 0 castle 3 1 2 1 3\nend\n",
         "a style city.txt names as nothing this build draws (house, residential, office, commercial, industrial, "
         "tower, block, containers): style 0 castle 3 1 2 1 3"},
        {"version 1\nstyle 0 house 3 1 2 1 3\nstyle 1 house 3 1 2 1 3\nstyle 2 house 3 1 2 1 3\n"
         "style 3 house 3 1 2 1 3\nstyle 4 house 3 1 2 1 3\nstyle 5 house 3 1 2 1 3\nstyle 6 house 3 1 2 1 3\n"
         "style 7 house 3 1 2 1 3\nstyle 8 tower 3 1 2 1 3\r\nend\n",
         "city.txt defines more styles than the city's shaders carry (8): style 8 tower 3 1 2 1 3"},
        {"version 1\nkind 0 cells 1 base 0\nend\n", "a kind line city.txt cannot read: kind 0 cells 1 base 0"},
        {"version 1\nkind 41 cells 1 base 0\nend\n", "a kind line city.txt cannot read: kind 41 cells 1 base 0"},
        {"version 1\nkind 3 cells 1\nend\n", "a kind line city.txt cannot read: kind 3 cells 1"},
        {"version 1\nb 0 0.5 0 0 1 1 1 0 1 1 1 0\nend\n", "a building before any kind in city.txt"},
        {"version 1\nkind 3 cells 1 base 0\nb 0 0.5 0 0 1 1 1 0 1 1\nend\n",
         "a building line city.txt cannot read: b 0 0.5 0 0 1 1 1 0 1 1"},
        {"version 2\nend\n", "city.txt version 2 is not one this build reads"},
        {"end\n", "city.txt version 0 is not one this build reads"},
        {"version 1\nground_res -1\nend\n", "city.txt's ground_res (-1) is outside 1 to 4096"},
        {"version 1\nground_res 0\nend\n", "city.txt's ground_res (0) is outside 1 to 4096"},
        {"version 1\nground_res 4097\nend\n", "city.txt's ground_res (4097) is outside 1 to 4096"},
        {"version 1\nend\n", "neither city.txt nor the ground states what a unit is in metres", 0, 256},
        {"version 1\nunits 0.5\nend\n", "city.txt's units (0.500000 m) are not the ground's (0.500100 m)", 0.5001f},
        {"version 1\nunits 0.25\nend\n", "neither city.txt nor the ground states a cell's size", 0.25f, 0},
        {"version 1\ncell 255\nend\n", "city.txt's cell (255.000000) is not the ground's (256.000000)"},
        {"version 1\n" + kStyles + "kind 3 cells 1 base 0\nb 3 0.5 0 0 1 1 1 0 1 1 1 0\nend\n",
         "a building names a style city.txt does not define"},
        {"version 1\nground_res 4096\n" + kinds(33) + "end\n",
         "city.txt's 33 kinds at ground_res 4096 need more ground raster memory than this build holds (1024 MiB)"},
    };
    for (const Case& c : cases) {
        test::TempFolder folder("city_txt_refusal");
        folder.write("city.txt", c.text);
        CitySet city;
        const CityRead read = readCity(folder, city, c.groundUnit, c.groundCell);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
        EXPECT_FALSE(city.loaded);
    }
}

TEST(CityTxtTest, AMissingFileIsNamed)
{
    test::TempFolder folder;
    CitySet city;
    const CityRead read = readCity(folder, city);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "no city.txt in " + folder.root().string());
}

TEST(CityTxtTest, AGoodFileIsReadWhole)
{
    test::TempFolder folder;
    folder.write("city.txt", "# a small city\r\n"
                             "version 1\r\n"
                             "units 0.25\n"
                             "cell 256\n"
                             "ground_res 2\n"
                             "parapet_m 1.5\n" +
                                 kStyles +
                                 "t 1 2 3\n"
                                 "mesh 3 0 0 1 0 1 1 4\n"
                                 "street 8 0 0 1 1\n"
                                 "kind 7 cells 3 base -12 landmark bridge\n"
                                 "b 1 0.5 10 20 4 3 1 0 0.2 0.3 0.4 0\n"
                                 "t 1 2 3\n"
                                 "t 1 2\n"
                                 "mesh 3 0 0 10 0 10 10 6\n"
                                 "mesh 65 0 0\n"
                                 "mesh 3 0 0 10 0 10\n"
                                 "street 8 -100 0 100 0\n"
                                 "deck 20 0 -100 -30 0 100 -30\n"
                                 "street 8 0 0 1\n"
                                 "kind 7 cells 1 base 0 pier\n"
                                 "unknown 1 2 3\n"
                                 "end\n"
                                 "kind 9 cells 1 base 0\n");
    std::string zones(kGridWidth * kGridHeight, '\x03');
    folder.write("city_zone.u8", zones);
    folder.write("city_ground.u8", std::string(2 * 2 * 2 * 2, '\x05'));
    folder.write("city_plan.txt", "motorway 30\n");
    CitySet city;
    const CityRead read = readCity(folder, city);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(city.loaded);
    EXPECT_EQ(city.version, 1u);
    EXPECT_EQ(city.parapet_m, 1.5f);
    EXPECT_EQ(city.ground_res, 2u);
    EXPECT_EQ(city.notes, "");
    ASSERT_EQ(city.styles.size(), 2u);
    EXPECT_EQ(city.styles[1].arch, 2);
    EXPECT_EQ(city.styles[1].name, "office");
    ASSERT_EQ(city.kinds.size(), 2u);
    const CityKind& kind = city.kinds[0];
    EXPECT_EQ(kind.kindNumber, 7u);
    EXPECT_EQ(kind.cells, 3u);
    EXPECT_EQ(kind.base, -12);
    EXPECT_EQ(kind.landmark, 1);
    EXPECT_EQ(kind.bridge, 1);
    EXPECT_EQ(kind.pier, 0);
    EXPECT_EQ(city.kinds[1].pier, 1);
    EXPECT_EQ(city.kinds[1].rasterSlice, 1u);
    EXPECT_EQ(kind.buildingCount, 1u);
    EXPECT_EQ(kind.treeCount, 1u);         // the trees before any kind and the short one are skipped
    EXPECT_EQ(kind.meshCount, 1u);         // too many points and one number short are skipped
    EXPECT_EQ(city.meshPoints.size(), 6u); // the short mesh's points were taken back
    EXPECT_EQ(city.meshes[0].height, 6);
    EXPECT_EQ(kind.roadCount, 2u);
    EXPECT_EQ(city.roads[0].y0, -12); // a street lies on its kind's base
    EXPECT_EQ(city.roads[1].deck, 1);
    EXPECT_EQ(city.roads[1].y1, -30);
    // A number given twice points to the later kind.
    ASSERT_EQ(city.kindMap.size(), kKindCount + 1);
    EXPECT_EQ(city.kindMap[7], 1);
    EXPECT_EQ(city.kindMap[9], -1);
    EXPECT_EQ(city.fileKindCount, 2u);
    EXPECT_EQ(city.rasterCount, 2u);
    EXPECT_EQ(city.zones, std::vector<uint8_t>(kGridWidth * kGridHeight, 3));
    EXPECT_EQ(city.zoneWidth, kGridWidth);
    EXPECT_EQ(city.rasters, std::vector<uint8_t>(16, 5));
    EXPECT_EQ(city.motorwayWidths, std::vector<float>{30});
    EXPECT_FALSE(city.vehicles.empty());
    EXPECT_GT(kind.top, 0);
}

TEST(CityTxtTest, MeasuresFromTheGroundAreNoted)
{
    struct Case {
        std::string lines;
        float groundUnit;
        bool ok;
        float units;
        std::string notes;
    };
    const std::vector<Case> cases = {
        {"cell 256\n", 0.25f, true, 0.25f, "metres a unit from the ground (city.txt states none); "},
        {"units 0.5\ncell 256\n", 0.50004f, true, 0.5f, ""},
        {"units 0.5\n", 0.50004f, true, 0.5f, "the cell from the ground (city.txt states none); "},
        {"units 0.5\ncell 256\n", 0.5001f, false, 0.5f, ""},
        {"units 0.5\ncell 256\n", 0, true, 0.5f, ""},
    };
    for (const Case& c : cases) {
        test::TempFolder folder("city_txt_measures");
        folder.write("city.txt", "version 1\n" + c.lines + "end\n");
        CitySet city;
        const CityRead read = readCity(folder, city, c.groundUnit, 256);
        EXPECT_EQ(read.ok, c.ok) << c.lines << read.error;
        if (c.ok) {
            EXPECT_EQ(city.units, c.units);
            EXPECT_EQ(city.cell, 256);
            EXPECT_EQ(city.notes, c.notes);
        }
    }
}

TEST(CityTxtTest, MisSizedByteFilesReadAsZeros)
{
    test::TempFolder folder;
    folder.write("city.txt", "version 1\nground_res 2\nkind 1 cells 1 base 0\nend\n");
    folder.write("city_zone.u8", std::string(kGridWidth * kGridHeight - 1, '\x02'));
    folder.write("city_ground.u8", std::string(9, '\x02'));
    CitySet city;
    ASSERT_TRUE(readCity(folder, city).ok);
    EXPECT_EQ(city.zones, std::vector<uint8_t>(kGridWidth * kGridHeight, 0));
    EXPECT_EQ(city.rasters, std::vector<uint8_t>(8, 0));
    EXPECT_TRUE(city.planNotes.empty());
    EXPECT_EQ(city.motorway, RoadSection{});
}

} // namespace
} // namespace qv
