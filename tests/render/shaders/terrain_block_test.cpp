#include "render/ground_build/terrain_constants.h"
#include "render/shaders/block_reflection.h"
#include "terrain_block_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {
namespace {

constexpr uint8_t kTerrainGroup = 6;

constexpr std::string_view blockTrimmed(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// An array's length as the block writes it: a number or one of the ground look's defines;
// 0 for anything else.
constexpr size_t terrainArrayLength(std::string_view length)
{
    length = blockTrimmed(length);
    if (length == "LOOK_ROLES")
        return kGroundLookRoles;
    if (length == "LOOK_COLOURS")
        return kGroundLookColours;
    size_t value = 0;
    for (const char c : length) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + size_t(c - '0');
    }
    return value;
}

// The four-float rows a constant block's declaration holds: one a name, an array's length
// for an array. 0 when the block declares anything but four-float rows, so that a member of
// another type cannot slip past the check.
constexpr size_t terrainBlockRows(std::string_view declaration)
{
    const size_t open = declaration.find('{');
    const size_t close = declaration.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos)
        return 0;
    std::string_view body = declaration.substr(open + 1, close - open - 1);
    size_t rows = 0;
    while (!blockTrimmed(body).empty()) {
        const size_t end = body.find(';');
        if (end == std::string_view::npos)
            return 0;
        std::string_view statement = blockTrimmed(body.substr(0, end));
        body.remove_prefix(end + 1);
        if (statement.substr(0, 7) != "float4 ")
            return 0;
        statement.remove_prefix(7);
        while (!statement.empty()) {
            const size_t comma = std::min(statement.find(','), statement.size());
            const std::string_view name = blockTrimmed(statement.substr(0, comma));
            statement.remove_prefix(std::min(comma + 1, statement.size()));
            const size_t bracket = name.find('[');
            if (bracket == std::string_view::npos) {
                ++rows;
                continue;
            }
            const size_t length = terrainArrayLength(name.substr(bracket + 1, name.find(']') - bracket - 1));
            if (length == 0)
                return 0;
            rows += length;
        }
    }
    return rows;
}

// The host's record is exactly as long as the block the terrain program declares. Under the
// sanitizers GCC cannot fold the text's walk at compile time, so that build checks it when the
// tests run instead.
#ifndef __SANITIZE_ADDRESS__
static_assert(terrainBlockRows(test::kTerrainBlockText) * 16 == sizeof(TerrainConstants),
              "TerrainConstants must be the size of shaders/terrain.hlsl's cbuffer Terrain");
static_assert(terrainBlockRows("cbuffer T : register(b0) { float4 a, b; float4 c[3]; float4 d[LOOK_ROLES]; }") == 14);
static_assert(terrainBlockRows("cbuffer T : register(b0) { float4 a; float b; }") == 0);
#endif

TEST(TerrainBlockLayoutTest, TheShadersBlockTextHasTheHostsRows)
{
    EXPECT_EQ(terrainBlockRows(test::kTerrainBlockText) * 16, sizeof(TerrainConstants));
    EXPECT_EQ(terrainBlockRows("cbuffer T : register(b0) { float4 a, b; float4 c[3]; float4 d[LOOK_ROLES]; }"), 14u);
    EXPECT_EQ(terrainBlockRows("cbuffer T : register(b0) { float4 a; float b; }"), 0u);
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
