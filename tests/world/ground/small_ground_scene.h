#pragma once
// The small advanced ground both Direct3D backends' world tests draw: a flat ground 128
// units wide and 64 deep from x -64, z 0, in eight patches of level 2, seen by a camera 12
// units before it and 5 up, looking along z into a 96-pixel square, with deep water on its
// far right; the forest's assets made small and at once; and the pixels the shared
// programs give it.
#include "world/ground/terrain_stage.h"
#include "world/trees/tree_assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ios>
#include <vector>

namespace qv::test {

inline constexpr uint32_t kSmallGroundSide = 96;
inline constexpr uint32_t kSmallGroundSky = 0xFFFF0000u; // the clear colour
inline constexpr uint32_t kSmallGroundColour = 0xFF408040u;

// A baked view as the bake lays out a tree: a crown of leaves (grey, no wood, covered) over a
// thin trunk of wood, bare around them (the view's u from its middle, v down from its top).
inline std::vector<uint32_t> crownOverTrunkView()
{
    std::vector<uint32_t> view(size_t(kImpostorSide) * kImpostorSide, 0);
    for (uint32_t row = 0; row < kImpostorSide; ++row) {
        for (uint32_t column = 0; column < kImpostorSide; ++column) {
            const float u = (float(column) + 0.5f) / kImpostorSide - 0.5f;
            const float v = (float(row) + 0.5f) / kImpostorSide;
            const bool crown = std::abs(u) < 0.2f && v > 0.1f && v < 0.55f;
            const bool trunk = std::abs(u) < 0.02f && v >= 0.55f && v < 0.917f;
            view[size_t(row) * kImpostorSide + column] = crown ? 0xFF800000u : trunk ? 0xFF80FF00u : 0;
        }
    }
    return view;
}

// The forest's assets without their bakes: the models and pictures, one impostor frame (the
// crown over its trunk, which every single card shows) and an open lighting grid.
inline TreeAssets smallTreeAssets()
{
    TreeAssets assets;
    buildTreeModels(assets);
    makeDefaultBranches(kBranchesSide, assets.branchesTexels);
    assets.barkTexels.assign(size_t(kBarkSide) * kBarkSide, kBarkColour);
    assets.impostors.frames = 1;
    assets.impostors.colourTexels = crownOverTrunkView();
    assets.impostors.normalTexels.assign(size_t(kImpostorSide) * kImpostorSide, 0x807FFF7Fu);
    assets.lighting.models = kTreeModels;
    assets.lighting.planeA.assign(kLightWords, 0xFFFFFFFFu);
    assets.lighting.planeB.assign(kLightWords, 0xFFFFFFFFu);
    assets.status = "made for the test";
    return assets;
}

inline void setSmallGround(TerrainStage& stage)
{
    stage.patches.clear();
    for (float x : {-64.0f, -32.0f, 0.0f, 32.0f})
        for (float z : {0.0f, 32.0f})
            stage.patches.push_back({x, z, 32, 4});
    stage.casterBits.assign(8, 0);
    TerrainConstants& block = stage.constants;
    block.tR0 = {1, 0, 0, 0};
    block.tR1 = {0, 1, 0, 0};
    block.tR2 = {0, 0, 1, 0};
    block.tCam = {0, -5, -12, 0}; // the world's y points down
    block.tProj = {48, 48, 48, 0};
    block.tDepth = {0, 1, 0, 0};
    block.tGrid = {8, 4, 4, 1};
    block.tOrigin = {-16, 0, 0, 0.5f};
    block.tHeight = {0, 0, 4, 4};
    block.tColour = {4, 4, 0.25f, 0.25f};
    block.tSun = {0, -1, 0, 0};
    block.tLight = {1, 0, 0, 0}; // the sun overhead alone lights the ground as its colour
    block.tSH[0] = {0, 0, 0, 0};
    // Water nodes a cell over the ground's 16 x 8 cells.
    GroundWater& lake = stage.water;
    lake.nodesAcross = 16;
    lake.nodesDown = 8;
    lake.nodesPerCell = 1;
    lake.cell = 8;
    lake.originX = -8;
    lake.originZ = 0;
    lake.waterNodes = 16;
}

// The water's fields, 16 x 8 RGBA texels: deep from column 12 and row 4 on (x 32, z 32).
inline std::vector<uint8_t> smallGroundWaterFields()
{
    std::vector<uint8_t> fields(16 * 8 * 4, 0);
    for (uint32_t y = 4; y < 8; ++y)
        for (uint32_t x = 12; x < 16; ++x)
            fields[(y * 16 + x) * 4] = 255;
    return fields;
}

// The ground's cover, 4 x 4 bytes a colour texel: the deep water's texels (x 32 on, z 32 on)
// are water (1), the rest vegetation (0).
inline std::vector<uint8_t> smallGroundCover()
{
    std::vector<uint8_t> cover(16, 0);
    cover[2 * 4 + 3] = cover[3 * 4 + 3] = 1;
    return cover;
}

// Each channel within 3 of the expected word's.
inline bool nearWord(uint32_t word, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(word >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 3)
            return false;
    return true;
}

// The sky above the ground and before its edge, the lit ground (its colour 0.25, 0.5, 0.25
// under the sun and sky) and the deep water.
inline void expectSmallGround(const std::function<uint32_t(uint32_t, uint32_t)>& pixel)
{
    const uint32_t side = kSmallGroundSide;
    EXPECT_EQ(pixel(side / 2, 2), kSmallGroundSky) << "the sky above the world";
    // Row 62 sees the ground 20 units from the camera; the rows below 68 look at the
    // ground's near edge and before it.
    for (uint32_t x : {2u, 10u, 36u, 60u, 86u, 93u})
        EXPECT_TRUE(nearWord(pixel(x, 62), kSmallGroundColour)) << x << ": " << std::hex << pixel(x, 62);
    EXPECT_EQ(pixel(side / 2, side - 3), kSmallGroundSky) << "nothing before the ground's edge";
    // Row 52 sees z 41: deep water at x 45 (column 88), ground at x -41 (column 10).
    EXPECT_TRUE(nearWord(pixel(88, 52), 0xFF4D380Du)) << std::hex << pixel(88, 52);
    EXPECT_TRUE(nearWord(pixel(10, 52), kSmallGroundColour)) << std::hex << pixel(10, 52);
}

// Three beeches of bucket 0 standing on the ground at x -8, 0 and 8, z 4, as the forest's
// culling leaves them: four float4 a tree (foot and crown radius, height, species, turn).
inline std::vector<float> smallForestRecords()
{
    const float trees[3][12] = {{-8, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0},
                                {0, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0},
                                {8, 0, 4, 3, 10, 0, 0, 0, 0, 0, 1, 0}};
    std::vector<float> records(3 * 16, 0.0f);
    for (size_t t = 0; t < 3; ++t)
        std::memcpy(&records[t * 16], trees[t], sizeof trees[t]);
    return records;
}

// Each tree's box: more than a fifth of it drawn in something else than the sky or ground.
inline void expectSmallForest(const std::function<uint32_t(uint32_t, uint32_t)>& pixel)
{
    const uint32_t side = kSmallGroundSide;
    for (float x : {-8.0f, 0.0f, 8.0f}) {
        const float depthAt = 16; // 4 units past the ground's start, 12 before the camera
        const auto screenX = [&](float worldX) { return uint32_t((worldX / depthAt * 0.5f + 0.5f) * side); };
        const auto screenY = [&](float worldY) { return uint32_t((0.5f - (worldY - 5) / depthAt * 0.5f) * side); };
        uint32_t tree = 0, all = 0;
        for (uint32_t py = screenY(10); py < screenY(1); ++py)
            for (uint32_t px = screenX(x - 2); px < screenX(x + 2); ++px, ++all)
                tree += pixel(px, py) != kSmallGroundSky && !nearWord(pixel(px, py), kSmallGroundColour);
        EXPECT_GT(tree, all / 5) << "the tree at " << x << ": " << tree << " of " << all;
    }
}

} // namespace qv::test
