#include "render/image/byte_map2.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

// Two by two cells of half a unit each, from (10, 20): first channel 0, 255 / 51, 102,
// second channel 255 everywhere.
ByteMap2 smallMap()
{
    ByteMap2 map;
    map.originX = 10.0f;
    map.originY = 20.0f;
    map.cellsPerUnit = 2.0f;
    map.width = 2;
    map.height = 2;
    map.cells = {0, 255, 255, 255, 51, 255, 102, 255};
    return map;
}

TEST(ByteMap2Test, SamplesBetweenCellCentresAndOnlyOnTheMap)
{
    const ByteMap2 map = smallMap();
    struct Case {
        float x;
        float y;
        float first;
        float second;
    };
    const Case cases[] = {
        {10.0f, 20.0f, 0.0f, 1.0f},            // the exact corner: the first cell
        {10.5f, 20.5f, 102.0f / 255.0f, 1.0f}, // between all four centres
        {10.5f, 20.25f, 0.5f, 1.0f},           // between the top two centres
        {11.0f, 21.0f, 0.4f, 1.0f},            // the far corner: the last cell
        {11.01f, 20.5f, 1.0f, 1.0f},           // just past the width
        {9.99f, 20.5f, 1.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 20.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const ByteMap2::Pair got = map.sample(c.x, c.y);
        EXPECT_NEAR(got.first, c.first, 1e-6);
        EXPECT_NEAR(got.second, c.second, 1e-6);
    }
}

TEST(ByteMap2Test, AMapWithoutCellsReadsOne)
{
    ByteMap2 empty = smallMap();
    empty.cells.clear();
    ByteMap2 flat = smallMap();
    flat.cellsPerUnit = 0.0f;
    ByteMap2 short_ = smallMap();
    short_.height = 3; // more cells than the bytes hold
    for (const ByteMap2* map : {&empty, &flat, &short_}) {
        const ByteMap2::Pair got = map->sample(10.5f, 20.5f);
        EXPECT_EQ(got.first, 1.0f);
        EXPECT_EQ(got.second, 1.0f);
    }
}

} // namespace
} // namespace qv
