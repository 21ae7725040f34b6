#include "world/terrain/fill_polygon.h"
#include "world/terrain/value_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace qv {
namespace {

// Worked out from the noise's definition by a float32 model of every operation, apart
// from this program.
TEST(ValueNoiseTest, MatchesWorkedValuesBitForBit)
{
    struct Case {
        bool warped;
        float x, z;
        uint32_t seed;
        float expected;
    };
    const Case cases[] = {
        {false, 0, 0, 0, -0x1p-1f},
        {false, 1, 0, 0, -0x1.ae38a8p-2f},
        {false, 2.5f, -3.25f, 7, 0x1.be889p-4f},
        {false, -0.75f, 11.125f, 12345, 0x1.2bf2p-3f},
        {false, 1000.3f, -250.7f, 0xFFFFFFFFu, 0x1.e73f28p-3f},
        {true, 0.5f, 0.25f, 6813, -0x1.307bbap-3f},
        {true, -12.3f, 45.6f, 61669, -0x1.4a0f36p-2f},
        {true, 123.4f, -567.8f, 0, -0x1.8fe0eep-8f},
    };
    for (const Case& c : cases) {
        const float got = c.warped ? warpedNoise(c.x, c.z, c.seed) : valueNoise(c.x, c.z, c.seed);
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(c.expected))
            << (c.warped ? "warped " : "value ") << c.x << "," << c.z << " seed " << c.seed << ": " << got;
    }
}

TEST(ValueNoiseTest, IntegerPointsGiveTheirLatticeValue)
{
    EXPECT_EQ(latticeHash(3, uint32_t(-2), 9), 2829287140u);
    EXPECT_EQ(latticeValue(2829287140u), 0x1.3d2b4p-2f);
    EXPECT_EQ(valueNoise(3, -2, 9), latticeValue(2829287140u) - 0.5f);
    // One step along x moves the hash by the x step.
    EXPECT_EQ(valueNoise(4, -2, 9), latticeValue(2829287140u + 374761393u) - 0.5f);
    for (float x : {-3.7f, 0.2f, 41.9f}) {
        const float v = valueNoise(x, 8.6f, 5);
        EXPECT_GE(v, -0.5f);
        EXPECT_LT(v, 0.5f);
    }
}

std::string rows(const std::vector<uint8_t>& grid, int width)
{
    std::string text;
    for (size_t i = 0; i < grid.size(); ++i) {
        text += grid[i] ? '#' : '.';
        if ((i + 1) % size_t(width) == 0)
            text += '\n';
    }
    return text;
}

TEST(FillPolygonTest, FillsTheCellsWhoseCentresLieInside)
{
    struct Case {
        const char* name;
        std::vector<float> xs, zs;
        const char* expected;
    };
    const Case cases[] = {
        {"two points", {0, 4}, {0, 4}, "....\n....\n....\n"},
        {"a square over whole cells", {1, 3, 3, 1}, {0, 0, 2, 2}, ".##.\n.##.\n....\n"},
        // Centres exactly on the crossings, at 0.5 and 2.5, are filled on both sides.
        {"edges through centres", {0.5f, 2.5f, 2.5f, 0.5f}, {0, 0, 3, 3}, "###.\n###.\n###.\n"},
        {"a triangle", {0, 4, 0}, {0, 0, 3}, "###.\n##..\n#...\n"},
        {"held to the grid", {-5, 9, 9, -5}, {-5, -5, 9, 9}, "####\n####\n####\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> grid(12, 0);
        fillPolygon(grid, 4, 3, c.xs, c.zs);
        EXPECT_EQ(rows(grid, 4), c.expected) << c.name;
    }
}

} // namespace
} // namespace qv
