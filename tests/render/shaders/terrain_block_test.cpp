#include "render/ground_build/terrain_constants.h"
#include "render/shaders/block_reflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace qv {
namespace {

constexpr uint8_t kTerrainGroup = 6;

// The stage's Terrain block must lie as the terrain program declares it, row for row.
TEST(TerrainBlockLayoutTest, TheHostsBlockIsTheTerrainProgramsLayout)
{
    test::ReflectedBlock reflected;
    std::string reason;
    ASSERT_TRUE(test::reflectConstantBlock(kTerrainGroup, "Terrain", reflected, reason)) << reason;
    EXPECT_EQ(reflected.size, sizeof(TerrainConstants));
#define AT(name) EXPECT_EQ(reflected.offsets[#name], offsetof(TerrainConstants, name)) << #name
    AT(tCam);
    AT(tSH);
    AT(tCasc);
    AT(tCascSplit);
    AT(tFoliage);
    AT(tTreeFrustum);
    AT(tBareMat);
    AT(tPlanTone);
    AT(tLook);
    AT(tLookColour);
    AT(tLookMeta);
#undef AT
}

} // namespace
} // namespace qv
