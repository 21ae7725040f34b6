// The sun body kept for each picture, and whether it lies near a view.
#include "render/sun/picture_sun_bodies.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PictureSunBodiesTest, NearViewIsWithinOneAndAHalfViews)
{
    struct Case {
        const char* name;
        SunBodyRecord sun;
        float left, top, width, height;
        bool near;
    };
    const Case cases[] = {
        {"inside", {true, 160, 120, 1}, 0, 0, 320, 240, true},
        {"not drawn", {false, 160, 120, 1}, 0, 0, 320, 240, false},
        {"just inside on the left", {true, -479, 120, 1}, 0, 0, 320, 240, true},
        {"at one and a half views left", {true, -480, 120, 1}, 0, 0, 320, 240, false},
        {"at two and a half views down", {true, 160, 600, 1}, 0, 0, 320, 240, false},
        {"a view of no size", {true, 5000, 5000, 1}, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sun.nearView(c.left, c.top, c.width, c.height), c.near);
    }
}

TEST(PictureSunBodiesTest, KeepsEightPicturesAndReplacesByPicture)
{
    PictureSunBodies bodies;
    bodies.keep(0, {true, 1, 1, 1});
    EXPECT_EQ(bodies.find(0), nullptr);
    for (uint64_t id = 1; id <= 9; ++id)
        bodies.keep(id, {true, float(id), 0, 0});
    EXPECT_EQ(bodies.find(1), nullptr);
    ASSERT_NE(bodies.find(2), nullptr);
    EXPECT_EQ(bodies.find(9)->x, 9.0f);
    bodies.keep(2, {true, 20, 0, 0});
    EXPECT_EQ(bodies.find(2)->x, 20.0f);
    // A replaced record keeps its picture's place, so it is still the oldest.
    bodies.keep(10, {true, 10, 0, 0});
    EXPECT_EQ(bodies.find(2), nullptr);
    EXPECT_NE(bodies.find(3), nullptr);
}

} // namespace
} // namespace qv
