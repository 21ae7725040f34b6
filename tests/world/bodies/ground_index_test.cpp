#include "world/bodies/ground_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

// Two triangles making the square x 0..size, z 0..size at height y.
void addSquare(GroundIndex& index, double y, double size = 10.0)
{
    index.addTriangle({Vector3{0, y, 0}, Vector3{size, y, 0}, Vector3{size, y, size}});
    index.addTriangle({Vector3{0, y, 0}, Vector3{size, y, size}, Vector3{0, y, size}});
}

TEST(GroundIndexTest, TangentBasisByHand)
{
    Vector3 across, along;
    ASSERT_TRUE(tangentBasis({0, 1, 0}, across, along));
    EXPECT_EQ(along, (Vector3{0, 0, -1}));
    EXPECT_EQ(across, (Vector3{1, 0, 0}));
    ASSERT_TRUE(tangentBasis({1, 0, 0}, across, along)) << "near x: the y axis is the reference";
    EXPECT_EQ(along, (Vector3{0, 0, 1}));
    EXPECT_FALSE(tangentBasis({0, 0, 0}, across, along));
    EXPECT_FALSE(tangentBasis({std::nan(""), 0, 0}, across, along));
}

TEST(GroundIndexTest, ABridgeOverARoad)
{
    GroundIndex index;
    ASSERT_TRUE(index.reset({0, 2, 0}, 2.0)) << "up is made unit length";
    addSquare(index, 0.0);
    addSquare(index, 5.0, 4.0);
    struct Case {
        const char* what;
        Vector3 point;
        double expected;
        double window;
        double drop;
        bool found;
        double height;
        double gap;
    };
    const Case cases[] = {
        {"on the bridge", {1, 0, 1}, 4.8, 10, 0, true, 5.0, 5.0},
        {"on the road under it", {1, 0, 1}, 0.3, 10, 0, true, 0.0, 5.0},
        {"the road alone in a narrow window", {1, 0, 1}, 0.3, 1, 0, true, 0.0, -1.0},
        {"beyond the bridge", {6, 0, 1}, 4.8, 10, 0, true, 0.0, -1.0},
        {"neither within the window", {1, 0, 1}, 20, 1, 0, false, 0.0, -1.0},
        // The drop takes the largest height in (best, best + drop].
        {"dropped to the bridge", {1, 0, 1}, 0.3, 10, 6, true, 5.0, 5.0},
        {"a drop too short", {1, 0, 1}, 0.3, 10, 4, true, 0.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double height = -7.0, gap = -7.0;
        EXPECT_EQ(index.heightAt(c.point, c.expected, c.window, height, &gap, c.drop), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(height, c.height);
        }
        EXPECT_DOUBLE_EQ(gap, c.gap);
    }
}

TEST(GroundIndexTest, CellsWithoutListsAndPointsOutsideEveryTriangle)
{
    GroundIndex index;
    ASSERT_TRUE(index.reset({0, 1, 0}, 4.0));
    index.addTriangle({Vector3{0, 0, 0}, Vector3{3, 0, 0}, Vector3{0, 0, -3}});
    double height = 0.0, gap = 42.0;
    EXPECT_FALSE(index.heightAt({100, 0, 100}, 0, 10, height, &gap, 0));
    EXPECT_EQ(gap, 42.0) << "a cell with no list leaves the gap alone";
    EXPECT_FALSE(index.heightAt({3.5, 0, -3.5}, 0, 10, height, &gap, 0));
    EXPECT_EQ(gap, -1.0) << "a listed cell, outside the triangle";
    EXPECT_TRUE(index.heightAt({0.5, 0, -0.5}, 0, 10, height, nullptr, 0));
}

TEST(GroundIndexTest, RebuiltOnlyWhenItsModelsOrUpChange)
{
    // A triangle 100 units a side covers 50 by 50 cells of 2 (listed), 100 by 100 of 1 (not).
    std::vector<std::array<Vector3, 3>> big = {{Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{0, 0, -100}}};
    GroundModel model;
    model.key = 3;
    model.triangles = &big;
    model.scale = 0.0;
    GroundIndex index;
    ASSERT_TRUE(index.rebuild({model}, {0, 1, 0}));
    double height = 0.0;
    EXPECT_TRUE(index.heightAt({1, 0, -1}, 0, 10, height, nullptr, 0)) << "a scale of 0 makes cells of 2";
    model.scale = 0.5;
    ASSERT_TRUE(index.rebuild({model}, {0, 1, 0})) << "the same key and up: kept as made";
    EXPECT_TRUE(index.heightAt({1, 0, -1}, 0, 10, height, nullptr, 0));
    big.push_back(big[0]);
    ASSERT_TRUE(index.rebuild({model}, {0, 1, 0}));
    EXPECT_EQ(index.triangleCount(), 1u);

    // Another up remakes it, and so does another model.
    ASSERT_TRUE(index.rebuild({model}, {0, 2, 0}));
    EXPECT_EQ(index.triangleCount(), 2u);
    big.pop_back();
    model.key = 4;
    ASSERT_TRUE(index.rebuild({model}, {0, 2, 0}));
    EXPECT_EQ(index.triangleCount(), 1u);
}

TEST(GroundIndexTest, NumbersWithoutACellAreKeptOutOfTheGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    GroundIndex index;
    EXPECT_FALSE(index.reset({0, 0, 0}, 1.0));
    EXPECT_FALSE(index.reset({0, 1, 0}, 0.0));
    EXPECT_FALSE(index.reset({0, 1, 0}, nan));
    ASSERT_TRUE(index.reset({0, 1, 0}, 1.0));
    index.addTriangle({Vector3{nan, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 0, 1}});
    index.addTriangle({Vector3{huge, 0, 0}, Vector3{huge, 0, 1}, Vector3{0, 0, 1}});
    // 65 by 65 cells: more than a triangle may cover.
    index.addTriangle({Vector3{0, 0, 0}, Vector3{64.5, 0, 0}, Vector3{0, 0, -64.5}});
    EXPECT_EQ(index.triangleCount(), 3u);
    double height = 0.0, gap = 42.0;
    EXPECT_FALSE(index.heightAt({0.2, 0, -0.2}, 0, 10, height, &gap, 0));
    EXPECT_EQ(gap, 42.0) << "no cell lists any of them";
    EXPECT_FALSE(index.heightAt({nan, 0, 0}, 0, 10, height, &gap, 0));
    EXPECT_FALSE(index.heightAt({-huge, 0, 0}, 0, 10, height, &gap, 0));
    EXPECT_FALSE(index.heightAt({0, 0, 0}, nan, 10, height, &gap, 0)) << "a NaN expected height is in no window";
}

} // namespace
} // namespace qv
