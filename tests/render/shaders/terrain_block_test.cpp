#include "render/shaders/block_reflection.h"
#include "render/shaders/block_rows.h"
#include "terrain_block_text.h"
#include "world/ground/terrain_constants.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace qv {
namespace {

constexpr uint8_t kTerrainGroup = 6;

// The host's record is exactly as long as the block the terrain program declares. Under the
// sanitizers GCC cannot fold the text's walk at compile time, so that build checks it when the
// tests run instead.
#ifndef __SANITIZE_ADDRESS__
static_assert(test::blockRows(test::kTerrainBlockText) * 16 == sizeof(TerrainConstants),
              "TerrainConstants must be the size of shaders/terrain.hlsl's cbuffer Terrain");
static_assert(test::blockRows("cbuffer T : register(b0) { float4 a, b; float4 c[3]; float4 d[LOOK_ROLES]; }") == 14);
static_assert(test::blockRows("cbuffer T : register(b0) { float4 a; float b; }") == 0);
#endif

TEST(TerrainBlockLayoutTest, TheShadersBlockTextHasTheHostsRows)
{
    EXPECT_EQ(test::blockRows(test::kTerrainBlockText) * 16, sizeof(TerrainConstants));
    EXPECT_EQ(test::blockRows("cbuffer T : register(b0) { float4 a, b; float4 c[3]; float4 d[LOOK_ROLES]; }"), 14u);
    EXPECT_EQ(test::blockRows("cbuffer T : register(b0) { float4 a; float b; }"), 0u);
}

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
