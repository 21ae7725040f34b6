#include "render/shaders/shader_sources.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CityShaderDefinesTest, TheBlockInOrder)
{
    const std::string text = cityShaderDefines();
    EXPECT_EQ(text.rfind("#define CITY_STYLES 8\n#define CITY_ARCH_HOUSE 0\n", 0), 0u);
    EXPECT_NE(text.find("#define CITY_ARCH_CONTAINERS 7\n#define CITY_KM_LANDMARK 1\n#define CITY_KM_MATERIAL 1\n"
                        "#define CITY_KM_REPLACE 8\n#define CITY_MAT_PAINT 1\n"),
              std::string::npos);
    EXPECT_NE(
        text.find("#define CITY_REPLACE_STADIUM 2\n#define STRUCT_MAT_CONCRETE 0\n#define STRUCT_MAT_BARRIER 2\n"),
        std::string::npos);
    EXPECT_NE(text.find("#define STRUCT_MAT_SEATS 10\n"), std::string::npos);
    EXPECT_EQ(text.find(" 1\n#define STRUCT_MAT_BARRIER"), std::string::npos);
    EXPECT_NE(text.find("#define STRUCT_MAT_CLADDING 18\n#define SUBURB_LANE 70\n#define SUBURB_CROSS 240\n"
                        "#define SUBURB_U0_A 11\n#define SUBURB_U0_P 310\n#define SUBURB_U0_PH 1.29999995\n"),
              std::string::npos);
    const std::string end = "#define SUBURB_W1_P 151\n#define SUBURB_W1_PH 0.699999988\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 18u + 18 + 14);
}

TEST(CityShaderDefinesTest, WaterIsTheCoversWaterAndOffIt)
{
    // The city's water test is the ground's: off the cover layer or on a water texel.
    TerrainSet terrain;
    terrain.cell = 10;
    TerrainGround ground;
    ground.texelsPerCell = 2;
    ground.texelsAcross = 2;
    ground.texelsDown = 1;
    ground.cover = {kCoverWater, kCoverUrban};
    EXPECT_TRUE(isWaterAt(terrain, ground, -0.001f, 1));
    EXPECT_TRUE(isWaterAt(terrain, ground, 1, 1));
    EXPECT_FALSE(isWaterAt(terrain, ground, 6, 1)) << "under the motorway is not water";
}

} // namespace
} // namespace qv
