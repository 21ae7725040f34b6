#include "world/terrain/ground_layers.h"

#include "base/fnv64.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/relief.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_ground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace qv {
namespace {

template <class T>
void hashList(Fnv64& hash, const std::vector<T>& list)
{
    hash.bytes(reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(T));
    hash.byte(0xA5);
}

template <class T>
void hashValue(Fnv64& hash, const T& value)
{
    hash.bytes(reinterpret_cast<const uint8_t*>(&value), sizeof(T));
}

// Everything the build yields but its timings.
uint64_t groundHash(const TerrainGround& g)
{
    Fnv64 h;
    hashList(h, g.heights);
    hashList(h, g.colour);
    hashList(h, g.cover);
    hashList(h, g.buildingVertices);
    hashList(h, g.buildingRanges);
    hashList(h, g.buildingCells);
    hashList(h, g.placements);
    hashList(h, g.placementRanges);
    hashList(h, g.canopyShape);
    hashList(h, g.canopyColour);
    hashList(h, g.forestMap);
    hashList(h, g.kindTriangles);
    hashList(h, g.kindSummary);
    hashList(h, g.cellKinds);
    hashList(h, g.cellLow);
    hashList(h, g.cellHigh);
    hashList(h, g.reliefBrickIndex);
    hashList(h, g.reliefBricks);
    hashList(h, g.reliefLand);
    hashList(h, g.reliefForest);
    hashList(h, g.reliefHill);
    hashList(h, g.detailAtlas);
    for (float f : {g.heightBase, g.heightStep, g.altitudeMin, g.altitudeMax, g.seaLevel, g.claimedDensity,
                    g.canopyCoverage, g.canopyHeight, g.reliefMostMoved, g.reliefStep, g.detailMost})
        h.f32(f);
    for (uint32_t n :
         {g.uncoveredNodes, g.uncoveredTexels, g.crackNodes, g.crackTexels, g.placementCount, g.forestCells,
          g.vegetationTexels, g.clearingTexels, g.rockTexels, g.reliefNodesMoved, g.reliefBareToForest})
        hashValue(h, n);
    hashValue(h, g.coverColour);
    return h.value;
}

class GroundBuildTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(test::generatedGroundFolder().empty());
        std::string reason;
        ASSERT_TRUE(readTerrainTxt(set_, test::generatedGroundFolder(), &reason)) << reason;
    }

    float heightAt(const TerrainGround& g, uint32_t column, uint32_t row) const
    {
        return float(g.heights[size_t(row) * g.heightsAcross + column]) * g.heightStep + g.heightBase;
    }

    TerrainSet set_;
};

TEST_F(GroundBuildTest, BuildsTheLayersOfTheGeneratedFolder)
{
    TerrainGround g;
    terrainBuild(set_, 4, 8, g, nullptr);
    ASSERT_TRUE(g.built);
    EXPECT_EQ(g.heightsAcross, 33u);
    EXPECT_EQ(g.heightsDown, 25u);
    EXPECT_EQ(g.texelsAcross, 64u);
    EXPECT_EQ(g.seaLevel, 10.0f); // the water is the most frequent kind
    EXPECT_EQ(g.altitudeMin, 10.0f);
    EXPECT_EQ(g.altitudeMax, 50.0f); // the wall's top
    EXPECT_EQ(g.heightBase, -54.0f);
    EXPECT_FLOAT_EQ(g.heightStep, 168.0f / 65535);
    EXPECT_EQ(g.uncoveredNodes, 0u);
    EXPECT_EQ(g.uncoveredTexels, 0u);
    EXPECT_EQ(g.structureNodes, 0u);
    EXPECT_NEAR(heightAt(g, 10, 10), 20, 0.003); // meadow
    EXPECT_NEAR(heightAt(g, 22, 10), 30, 0.003); // bare ground
    EXPECT_NEAR(heightAt(g, 2, 2), 10, 0.003);   // water
    EXPECT_EQ(g.cover[size_t(20) * 64 + 20], kCoverVegetation);
    EXPECT_EQ(g.colour[size_t(20) * 64 + 20], 0xFF20A028u); // (40, 160, 32)
    EXPECT_EQ(g.cover[size_t(20) * 64 + 28], kCoverUrban);

    ASSERT_EQ(g.kindSummary.size(), 4u);
    EXPECT_EQ(g.kindSummary[1], (std::array<float, 4>{2, 2, 10, 4})); // water at one height
    EXPECT_EQ(g.kindSummary[2], (std::array<float, 4>{4, 2, 18, 9})); // its own pavement, 2 below
    EXPECT_EQ(g.kindTriangles.size(), 8u * 20);
    EXPECT_EQ(g.cellKinds[0], 2u);

    EXPECT_EQ(g.buildingRanges[2], (std::array<uint32_t, 2>{0, 12}));
    EXPECT_EQ(g.mostBuildingVertices, 12.0f);
    ASSERT_EQ(g.buildingCells.size(), 1u);
    EXPECT_EQ(g.buildingCells[0].x, 13824.0f);
    EXPECT_EQ(g.buildingCells[0].z, -1536.0f);
    EXPECT_EQ(g.buildingCells[0].kind, 3u);

    // Trees grow on the meadow and the bare ground, 48 x 48 a kind.
    EXPECT_EQ(g.placementCount, 2u * 2304);
    EXPECT_EQ(g.kindsWithPlacements, 2u);
    EXPECT_EQ(g.kindsWithoutPlacements, 2u);
    EXPECT_EQ(g.cellsWithoutPlacement, 29u);
    EXPECT_EQ(g.unplacedTriangles, (std::array<uint32_t, 4>{0, 2, 0, 2}));
    EXPECT_EQ(g.coverQuads, (std::array<uint32_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(g.coverColour[kCoverVegetation], (std::array<float, 3>{40, 160, 32}));
    EXPECT_EQ(g.mostPlacements, 2304.0f);

    EXPECT_EQ(g.canopyKinds, 4u);
    EXPECT_EQ(g.canopyKindsWithTrees, 2u);
    EXPECT_EQ(g.canopyShape.size(), 4u * 262144);
    EXPECT_GT(g.canopyCoverage, 0.9f); // 2304 crowns close the canopy
    EXPECT_GT(g.canopyHeight, 0.3f);
    const auto tile = [&](size_t kind) { return g.canopyShape.begin() + std::ptrdiff_t(kind * 262144); };
    EXPECT_TRUE(std::all_of(tile(1), tile(2), [](uint8_t b) { return b == 0; })); // water: no trees
    EXPECT_EQ(*std::max_element(tile(0), tile(1)), 255);

    EXPECT_EQ(g.forestTexelsPerCell, 2u);
    EXPECT_EQ(g.forestTexels, 16u * 12);
    EXPECT_GT(g.vegetationTexels, 0u);
}

TEST_F(GroundBuildTest, ReliefRefinesTheBuiltGround)
{
    TerrainGround g;
    terrainBuild(set_, 4, 8, g, nullptr);
    ASSERT_TRUE(g.built);
    const float townBefore = heightAt(g, 13, 9);
    fitReliefToGrid(set_, g);
    EXPECT_EQ(g.reliefNote, "");
    EXPECT_EQ(g.reliefCellsRefused, 1u); // the town block
    EXPECT_EQ(g.reliefNodesMoved, 9u);   // the inner nodes of one cell
    EXPECT_EQ(g.reliefCells, 1u);
    EXPECT_EQ(g.reliefBrickIndex[2 * 8 + 2], 1u);
    EXPECT_EQ(g.reliefBricks.size(), 25u);
    EXPECT_NEAR(g.reliefMostMoved, 1.25, 0.001); // 5 units of 0.25 m
    EXPECT_EQ(g.reliefStep, 1.0f);
    EXPECT_NEAR(heightAt(g, 10, 10), 25, 0.002);
    EXPECT_NEAR(heightAt(g, 8, 10), 20, 0.002); // the cell's edge stays
    EXPECT_NEAR(heightAt(g, 13, 9), townBefore, 0.002);
    EXPECT_NEAR(g.cellHigh[2 * 8 + 2], 25, 0.002);

    // All the land is claimed as forest: the bare cells' texels turn to the meadow's.
    EXPECT_EQ(g.reliefBareToForest, 3u * 64);
    EXPECT_EQ(g.reliefForestToBare, 0u);
    EXPECT_EQ(g.cover[size_t(20) * 64 + 44], kCoverVegetation);
    EXPECT_EQ(g.colour[size_t(20) * 64 + 44], 0xFF20A028u);
    EXPECT_EQ(g.reliefHill.size(), 16u * 12);
    EXPECT_EQ(g.reliefHill[5], 128);
    EXPECT_EQ(g.rockTexels, 0u); // the land grid holds the rock back

    EXPECT_EQ(g.detailCells, 2u);
    EXPECT_EQ(g.detailAcross, 4160u);
    EXPECT_EQ(g.detailDown, 65u + 6);
    EXPECT_EQ(g.detailAtlas[size_t(1) * 4160 + 2], 2);
    EXPECT_EQ(g.detailAtlas[size_t(6) * 4160 + 65 + 7], 300);
    EXPECT_FLOAT_EQ(g.detailAmplitude, 327.67f);
    EXPECT_FLOAT_EQ(g.detailMost, 0.75f);
    EXPECT_FLOAT_EQ(g.cellLow[9], 8); // water at 10, its detail reaching 2 below
    EXPECT_FLOAT_EQ(g.cellHigh[9], 10.5f);
    EXPECT_FLOAT_EQ(g.altitudeMax, 53.5f);
}

TEST_F(GroundBuildTest, OneTaskAndSixteenBuildTheSameGround)
{
    TerrainGround one, sixteen;
    terrainBuild(set_, 4, 8, one, nullptr, 1);
    terrainBuild(set_, 4, 8, sixteen, nullptr, 16);
    ASSERT_TRUE(one.built && sixteen.built);
    EXPECT_EQ(groundHash(one), groundHash(sixteen));
    fitReliefToGrid(set_, one);
    fitReliefToGrid(set_, sixteen);
    EXPECT_EQ(groundHash(one), groundHash(sixteen));
    TerrainGround other;
    terrainBuild(set_, 4, 16, other, nullptr, 16);
    EXPECT_NE(groundHash(other), groundHash(sixteen));
}

TEST_F(GroundBuildTest, StructureGroundSettlesUnderTheTown)
{
    TerrainSet set = set_;
    set.structure_ground = true;
    TerrainGround g;
    terrainBuild(set, 4, 8, g, nullptr);
    ASSERT_TRUE(g.built);
    // The town block's urban ground is structure: its inner nodes are found under it, the
    // ones on its edges from the meadow around.
    EXPECT_EQ(g.structureNodes, 9u);
    EXPECT_EQ(g.uncoveredNodes, 0u);
    for (uint32_t row = 9; row <= 11; ++row)
        for (uint32_t column = 13; column <= 15; ++column)
            EXPECT_NEAR(heightAt(g, column, row), 20, 0.003) << column << "," << row;
    // Its kind has its own pavement and a structure box over the whole cell.
    EXPECT_EQ(g.kindSummary[2][3], float(1 + 8 + 16 + 0xF0F0 * 32));
}

TEST_F(GroundBuildTest, ACancelLeavesItNotBuilt)
{
    std::atomic<bool> cancel{true};
    TerrainGround g;
    terrainBuild(set_, 4, 8, g, &cancel, 4);
    EXPECT_FALSE(g.built);
    EXPECT_TRUE(std::all_of(g.colour.begin(), g.colour.end(), [](uint32_t c) { return c == 0; }));
    EXPECT_EQ(g.uncoveredTexels, 0u);
    EXPECT_TRUE(g.placements.empty());
}

// A 3 x 3 map with the middle cell left without a kind.
TerrainSet ringOfMeadow(uint16_t middle)
{
    TerrainSet set;
    set.grid_width = set.grid_height = 3;
    set.cell = 1024;
    TerrainKind flat;
    flat.vertices = {{-512, -20, -512}, {512, -20, -512}, {-512, -20, 512}, {512, -20, 512}};
    TerrainQuad quad;
    quad.corners = {0, 1, 2, 3};
    quad.cover = kCoverVegetation;
    flat.quads = {quad};
    flat.minY = flat.maxY = 20;
    set.kinds = {flat};
    set.map.assign(9, 1);
    set.map[4] = middle;
    return set;
}

TEST(GroundLayersTest, HolesAreCountedAndFilledAcrossCracks)
{
    struct Case {
        const char* name;
        TerrainSet set;
        uint32_t n, m;
        uint32_t uncoveredNodes, crackNodes, uncoveredTexels, crackTexels;
        float seaLevel;
    };
    TerrainSet empty = ringOfMeadow(0);
    empty.map.assign(9, 0);
    const Case cases[] = {
        {"a hole in the middle", ringOfMeadow(0), 4, 2, 9, 9, 4, 4, 20},
        {"a kind past the table", ringOfMeadow(7), 2, 2, 1, 1, 4, 4, 20},
        {"no kinds at all", empty, 2, 2, 49, 0, 36, 0, 0},
    };
    for (const Case& c : cases) {
        TerrainGround g;
        terrainBuild(c.set, c.n, c.m, g, nullptr, 3);
        ASSERT_TRUE(g.built) << c.name;
        EXPECT_EQ(g.uncoveredNodes, c.uncoveredNodes) << c.name;
        EXPECT_EQ(g.crackNodes, c.crackNodes) << c.name;
        EXPECT_EQ(g.uncoveredTexels, c.uncoveredTexels) << c.name;
        EXPECT_EQ(g.crackTexels, c.crackTexels) << c.name;
        EXPECT_EQ(g.seaLevel, c.seaLevel) << c.name;
    }
    TerrainGround g;
    terrainBuild(empty, 2, 2, g, nullptr);
    EXPECT_EQ(g.altitudeMin, 0.0f);
    EXPECT_EQ(g.altitudeMax, 1.0f);
    EXPECT_TRUE(std::all_of(g.colour.begin(), g.colour.end(), [](uint32_t c) { return c == 0xFF000000u; }));
}

} // namespace
} // namespace qv
