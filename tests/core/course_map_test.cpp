#include "core/course_map.h"

#include <gtest/gtest.h>

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/quillore_module.h"
#include "temp_folder.h"

namespace qv {
namespace {

TEST(CourseMapTest, ReadsThePairsOfLineLines)
{
    struct Case {
        const char* text;
        std::vector<std::pair<float, float>> points;
    };
    const Case cases[] = {
        {"line 1 2 3 4\n", {{1, 2}, {3, 4}}},
        {"line 1 2 3\n", {{1, 2}}},
        {"line 1 2\r\nline 5 -6.5 1e3 8\n", {{1, 2}, {5, -6.5f}, {1000, 8}}},
        {"line 1 2 x 3 4\n", {{1, 2}}},
        {"# line 1 2\nlines 1 2\nLINE 1 2\nline\t1 2\nline1 2\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const CourseMap map = readCourseMapText(c.text);
        ASSERT_EQ(map.size(), c.points.size()) << c.text;
        for (std::size_t i = 0; i < map.size(); ++i) {
            EXPECT_EQ(map[i].x, c.points[i].first) << c.text;
            EXPECT_EQ(map[i].z, c.points[i].second) << c.text;
        }
    }
    EXPECT_TRUE(readCourseMapFile("/nonexistent/course/map.txt").empty());
}

TEST(CourseMapTest, DrawsTheLineAndTheDots)
{
    HudState state;
    state.dotCount = 2;
    state.dots[0] = {11500, -23000, 2};
    state.dots[1] = {0, 0, 9};
    HudCanvas canvas(320.0f, 1.0f, 0.0f, 0.0f, 4.0f);
    EXPECT_EQ(drawCourseMap(canvas, state, {{0, 0}, {1150, 0}, {1150, 1150}}), 2u);
    const std::vector<HudShape>& shapes = canvas.shapes();
    ASSERT_EQ(shapes.size(), 5u);
    struct Line {
        uint8_t grey;
        float width;
        float move;
    };
    const Line lines[3] = {{0x70, 2.8f, 0.0f}, {0x20, 1.8f, 0.5f}, {0xFF, 1.8f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shapes[i].kind, HudShape::strokedPath);
        EXPECT_TRUE(shapes[i].closed);
        EXPECT_EQ(shapes[i].style.red, lines[i].grey);
        EXPECT_FLOAT_EQ(shapes[i].style.width, lines[i].width);
        EXPECT_FLOAT_EQ(canvas.points()[shapes[i].firstPoint + 2].x, 6.6f + lines[i].move);
        EXPECT_FLOAT_EQ(canvas.points()[shapes[i].firstPoint + 2].y, 225.6f + lines[i].move);
    }
    EXPECT_EQ(shapes[3].kind, HudShape::filledPath);
    EXPECT_EQ(shapes[3].pointCount, 15u);
    EXPECT_EQ(shapes[3].style.green, 0xC0) << "car 2";
    EXPECT_FLOAT_EQ(canvas.points()[shapes[3].firstPoint].x, 15.6f + 2.6f);
    EXPECT_FLOAT_EQ(canvas.points()[shapes[3].firstPoint].y, 246.6f);
    EXPECT_EQ(shapes[4].style.red, 0x28) << "car 9 takes car 1's colour";

    HudCanvas twoPoints(320.0f, 1.0f, 0.0f, 0.0f, 4.0f);
    EXPECT_EQ(drawCourseMap(twoPoints, state, {{0, 0}, {1150, 0}}), 2u);
    EXPECT_EQ(twoPoints.shapes().size(), 2u) << "no line, still the dots";
}

TEST(CourseMapTest, TheModuleKeepsEveryNameItWasAskedFor)
{
    test::TempFolder folder;
    QuilloreModule module(folder.root().string());
    EXPECT_EQ(module.courseMap(""), nullptr);
    EXPECT_EQ(module.courseMap("coast"), nullptr);
    folder.write("stages/coast/course/map.txt", "line 0 0 1 1 2 0\n");
    folder.write("stages/hills/course/map.txt", "line 0 0 1 1 2 0\n");
    EXPECT_EQ(module.courseMap("coast"), nullptr) << "made during the run: not read again";
    const CourseMap* hills = module.courseMap("hills");
    ASSERT_NE(hills, nullptr);
    EXPECT_EQ(hills->size(), 3u);
    folder.write("stages/hills/course/map.txt", "line 5 5\n");
    EXPECT_EQ(module.courseMap("hills"), hills);
    EXPECT_EQ(module.courseMap("hills")->size(), 3u);
}

} // namespace
} // namespace qv
