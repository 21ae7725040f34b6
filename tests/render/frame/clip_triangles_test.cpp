#include "render/frame/clip_triangles.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(ClipTrianglesTest, TrianglesCutToTheRectangle)
{
    const struct {
        const char* name;
        std::vector<ColouredVertex> in;
        size_t triangles;
    } cases[] = {
        {"fewer than three vertices", {{0, 0}, {1, 1}}, 0},
        {"wholly inside", {{1, 1, 10, 20, 30}, {5, 1, 10, 20, 30}, {1, 5, 10, 20, 30}}, 1},
        {"wholly outside", {{20, 20}, {30, 20}, {20, 30}}, 0},
        {"one corner cut off", {{-5, 1}, {5, 1}, {5, 8}}, 2},
        {"cutting three corners: seven vertices", {{-4, 7}, {7, -4}, {18, 18}}, 5},
        {"a trailing part-triangle is ignored", {{1, 1}, {5, 1}, {1, 5}, {2, 2}}, 1},
    };
    for (const auto& c : cases) {
        std::vector<ColouredVertex> out(4);
        clipTrianglesToRect(c.in, 0, 0, 10, 10, out);
        ASSERT_EQ(out.size(), 3 * c.triangles) << c.name;
        for (const ColouredVertex& v : out) {
            EXPECT_GE(v.x, 0.0f) << c.name;
            EXPECT_LE(v.x, 10.0f) << c.name;
            EXPECT_GE(v.y, 0.0f) << c.name;
            EXPECT_LE(v.y, 10.0f) << c.name;
        }
    }
}

TEST(ClipTrianglesTest, ColoursFollowTheCutToTheNearestLevel)
{
    // From x = -10 (level 0) to x = 10 (level 255) along the top: at x = 0 the level is
    // 127.5, which goes to 128. The cut leaves four corners, so two triangles.
    const std::vector<ColouredVertex> in{{-10, 0, 0, 0, 0}, {10, 0, 255, 255, 255}, {10, 10, 255, 255, 255}};
    std::vector<ColouredVertex> out;
    clipTrianglesToRect(in, 0, 0, 10, 10, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_EQ(out[0].y, 0.0f);
    EXPECT_EQ(out[0].red, 128);
    EXPECT_EQ(out[1].x, 10.0f);
    EXPECT_EQ(out[1].red, 255);
    EXPECT_EQ(out[2].red, 255);
    EXPECT_EQ(out[5].x, 0.0f);
    EXPECT_EQ(out[5].y, 5.0f);
    EXPECT_EQ(out[5].red, 128);
}

} // namespace
} // namespace qv
