#include "world/terrain/ground_probe.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qv {
namespace {

// Two by two cells of 10 units from column -1, two height nodes a cell, node (i, j) at
// 100 + 0.5 i + 5 j units up, so the blend anywhere is the plane 100 + 0.5 gx + 5 gz; the
// mask marks the second cell of the first row off the ground.
class GroundQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set.grid_width = 2;
        set.grid_height = 2;
        set.cell = 10;
        set.origin_x = -1;
        ground.heightsPerCell = 2;
        ground.heightsAcross = 5;
        ground.heightsDown = 5;
        for (uint16_t j = 0; j < 5; ++j)
            for (uint16_t i = 0; i < 5; ++i)
                ground.heights.push_back(uint16_t(i + 10 * j));
        ground.heightBase = 100;
        ground.heightStep = 0.5f;
        ground.texelsPerCell = 1;
        ground.texelsAcross = 2;
        ground.texelsDown = 2;
        ground.cover = {0, 1, 0, 3};
        ground.built = true;
    }

    TerrainSet set;
    TerrainGround ground;
};

TEST_F(GroundQueriesTest, HeightIsTheBlendHeldInsideTheGrid)
{
    struct Case {
        float x, z;
        float gx, gz; // node position after holding
    };
    const Case cases[] = {
        {-10, 0, 0, 0},           {-5, 5, 1, 1},
        {-7.5f, 0, 0.5f, 0},      {2.5f, 17.5f, 2.5f, 3.5f},
        {1000, -50, 3.999f, 0},   {-1000, 1000, 0, 3.999f},
        {std::nanf(""), 5, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(groundHeightAt(set, ground, c.x, c.z), -(100 + 0.5f * c.gx + 5 * c.gz), 1e-3f)
            << c.x << ", " << c.z;
}

TEST_F(GroundQueriesTest, OffTheGroundOutsideTheCoverOrOnWater)
{
    struct Case {
        float x, z;
        bool off;
    };
    const Case cases[] = {
        {-5, 5, false},    {5, 5, true},   {-5, 15, false}, {9.9f, 19.9f, false},     {-10.1f, 5, true},
        {-5, -0.1f, true}, {-5, 20, true}, {10, 5, true},   {std::nanf(""), 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isWaterAt(set, ground, c.x, c.z), c.off) << c.x << ", " << c.z;
}

TEST_F(GroundQueriesTest, ProbeClassifiesByStoredCodeThenMaskThenRise)
{
    // At (-5, 15) the ground's y is -115.5; the rise is (y - level) x 2 against a bank
    // limit of 3 and a pier limit of 10.
    struct Case {
        const char* what;
        float x, z, level;
        int code; // stored code, -1 for a line without codes
        SupportClass expected;
    };
    const Case cases[] = {
        {"level with the ground", -5, 15, -115.5f, -1, SupportClass::Ground},
        {"exactly bank limit + 0.5", -5, 15, -117.25f, -1, SupportClass::Ground},
        {"just above it", -5, 15, -117.3f, -1, SupportClass::Bank},
        {"exactly the pier limit", -5, 15, -120.5f, -1, SupportClass::Bank},
        {"above the pier limit", -5, 15, -121, -1, SupportClass::Piers},
        {"below the ground", -5, 15, -100, -1, SupportClass::Ground},
        {"off the ground", 5, 5, -115.5f, -1, SupportClass::Piers},
        {"stored 0 goes by its rise", -5, 15, -117.3f, 0, SupportClass::Bank},
        {"stored 1 is piers", -5, 15, -115.5f, 1, SupportClass::Piers},
        {"stored 2 is cables", -5, 15, -115.5f, 2, SupportClass::Cables},
        {"stored 3 is a bank", -5, 15, -115.5f, 3, SupportClass::Bank},
        {"stored 4 is a span", 5, 5, -115.5f, 4, SupportClass::Span},
        {"stored 5 stays a cut above the pier limit", -5, 15, -200, 5, SupportClass::Cut},
        {"stored 6 is a tunnel", -5, 15, -115.5f, 6, SupportClass::Tunnel},
        {"stored 7 goes by the mask", 5, 5, -115.5f, 7, SupportClass::Piers},
    };
    for (const Case& c : cases) {
        // The probed vertex sits second, after one the case does not ask about.
        const std::vector<float> vertices = {0, 0, 0, c.x, c.z, c.level};
        const std::vector<uint8_t> codes = {0, uint8_t(c.code)};
        GroundProbe probe;
        probe.vertices = vertices;
        if (c.code >= 0)
            probe.classes = codes;
        probe.set = &set;
        probe.ground = &ground;
        probe.scale = 2;
        probe.bankLimit = 3;
        probe.pierLimit = 10;
        EXPECT_EQ(probe.test(1), c.expected) << c.what;
    }
}

TEST_F(GroundQueriesTest, CodesCountOnlyWithOneAVertex)
{
    const std::vector<float> vertices = {-5, 15, -115.5f, -5, 15, -115.5f};
    const std::vector<uint8_t> codes = {2};
    GroundProbe probe{vertices, codes, &set, &ground, 2, 3, 10};
    EXPECT_EQ(probe.test(0), SupportClass::Ground);
}

} // namespace
} // namespace qv
