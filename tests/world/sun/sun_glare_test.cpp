#include "core/sun_record.h"
#include "sun_fixtures.h"
#include "sun_law_sprites.h"
#include "world/sun/recorded_sun.h"
#include "world/sun/sun_glare.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace qv {
namespace {

using test::glareCamera;
using test::glareRecord;

TEST(SunGlareTest, KnownGlare)
{
    SunLawDraw draw;
    draw.prims.resize(1); // appended to, not replaced
    GlareStatus status;
    ASSERT_TRUE(buildSunGlare(glareRecord(), glareCamera(), draw, &status)) << draw.reason;
    EXPECT_EQ(status.mirroredHeight, 500);
    EXPECT_FALSE(status.halved);
    EXPECT_EQ(status.sx, 50);
    EXPECT_EQ(status.sy, 250);
    EXPECT_EQ(status.axis, 500);
    EXPECT_EQ(status.narrowAxis, 500);
    EXPECT_EQ(status.cue, 125);
    EXPECT_EQ(status.hub[2], 30);
    ASSERT_EQ(draw.prims.size(), 3u);
    // The hub swings by cos 0 >> 12 = 1; four points close the fan.
    EXPECT_EQ(test::quadOf(draw.prims[1]), (test::SunQuad{50, 750, 51, 250, 550, 250, 50, -250}));
    EXPECT_EQ(test::quadOf(draw.prims[2]), (test::SunQuad{50, -250, 51, 250, -450, 250, 50, 750}));
    const SunPrim& q = draw.prims[1];
    EXPECT_EQ(q.part, SunPrim::sunGlare);
    EXPECT_EQ(q.shaded, 1);
    EXPECT_EQ(q.page, 0x55);
    EXPECT_EQ(q.colour[1], 2);
    EXPECT_EQ(q.vertexColour[1][0], 10);
    EXPECT_EQ(q.vertexColour[3][2], 3);
    EXPECT_EQ(q.source[0].present, 0);
}

TEST(SunGlareTest, HeightsAxesAndTheFan)
{
    struct Case {
        const char* name;
        void (*change)(SunRecord&, SunCamera&);
        size_t quads;
        int32_t height;
        bool halved;
        int32_t narrowAxis;
    };
    const Case cases[] = {
        // The vector halves to (50, 250, 500) and lands on the same place; S stays.
        {"halved", [](SunRecord& r, SunCamera&) { r.glare[1] = 500; }, 2, 500, true, 500},
        // 166 + ((500 - 166) x 500 >> 10) = 329.
        {"narrowed", [](SunRecord& r, SunCamera&) { r.glare[3] = 1000; }, 2, 500, false, 329},
        {"held", [](SunRecord& r, SunCamera&) { r.glare[5] = 300; }, 2, 300, false, 500},
        {"a given height skips the ceiling",
         [](SunRecord&, SunCamera& c) {
             c.height = 5000;
             c.mirroredHeight = 500;
         },
         2, 500, false, 500},
        {"three points leave the last segment", [](SunRecord& r, SunCamera&) { r.glare[9] = 3; }, 1, 500, false, 500},
        {"one point draws nothing", [](SunRecord& r, SunCamera&) { r.glare[9] = 1; }, 0, 500, false, 500},
        {"a turn of 32,768", [](SunRecord& r, SunCamera&) { r.turn = 32768; }, 2, 500, false, 500},
    };
    for (const Case& c : cases) {
        SunRecord record = glareRecord();
        SunCamera camera = glareCamera();
        c.change(record, camera);
        SunLawDraw draw;
        GlareStatus status;
        ASSERT_TRUE(buildSunGlare(record, camera, draw, &status)) << c.name << ": " << draw.reason;
        EXPECT_EQ(draw.prims.size(), c.quads) << c.name;
        EXPECT_EQ(status.mirroredHeight, c.height) << c.name;
        EXPECT_EQ(status.halved, c.halved) << c.name;
        EXPECT_EQ(status.narrowAxis, c.narrowAxis) << c.name;
        EXPECT_EQ(status.sx, 50) << c.name;
    }
}

TEST(SunGlareTest, FailuresKeepThePrimitives)
{
    struct Case {
        const char* name;
        void (*change)(SunRecord&, SunCamera&);
        const char* reason;
    };
    const Case cases[] = {
        {"no rules", [](SunRecord& r, SunCamera&) { r.glareRules = false; }, "the record has no rules for the glare"},
        {"turn 4,095", [](SunRecord& r, SunCamera&) { r.turn = 4095; },
         "the record's finer table is not a power of two from 4,096 to 32,768 a turn"},
        {"turn 65,536", [](SunRecord& r, SunCamera&) { r.turn = 65536; },
         "the record's finer table is not a power of two from 4,096 to 32,768 a turn"},
        {"no points", [](SunRecord& r, SunCamera&) { r.glare[9] = 0; }, "the record's ring has no points"},
        {"billions of points", [](SunRecord& r, SunCamera&) { r.glare[9] = 2000000000; },
         "the record's ring has more than 65,536 points"},
        {"no light", [](SunRecord& r, SunCamera&) { r.hasLight = false; }, "the record has no light"},
        {"above the ceiling", [](SunRecord&, SunCamera& c) { c.height = 1001; },
         "the camera is above the glare's ceiling"},
        {"lens beyond twice the depth", [](SunRecord& r, SunCamera&) { r.lightVector[2] = 10; },
         "the mirrored sun's projection raised the GTE's error flag"},
        {"outside the window", [](SunRecord& r, SunCamera&) { r.glare[7] = -251; },
         "the mirrored sun is outside the glare's window"},
        {"no hub colour", [](SunRecord&, SunCamera& c) { c.hubGiven = false; },
         "no colour to cue the glare's centre from"},
    };
    for (const Case& c : cases) {
        SunRecord record = glareRecord();
        SunCamera camera = glareCamera();
        c.change(record, camera);
        SunLawDraw draw;
        draw.prims.resize(2);
        EXPECT_FALSE(buildSunGlare(record, camera, draw, nullptr)) << c.name;
        EXPECT_EQ(draw.reason, c.reason) << c.name;
        EXPECT_EQ(draw.prims.size(), 2u) << c.name;
    }
}

TEST(SunGlareTest, OutOfRangeValuesRunClean)
{
    // Shift counts past 31 and products past 32 bits, as a crafted stage file may give them.
    SunRecord record = glareRecord();
    const int32_t glare[19] = {INT_MAX, INT_MIN, INT_MAX, INT_MAX, 99,      INT_MIN, INT_MAX, INT_MAX, -1, 6,
                               INT_MAX, INT_MIN, 77,      -3,      INT_MAX, INT_MAX, INT_MAX, INT_MAX, 40};
    std::copy(glare, glare + 19, record.glare);
    SunCamera camera = glareCamera();
    camera.roll = INT_MIN;
    camera.counter = INT_MAX;
    camera.height = INT_MIN + 10;
    SunLawDraw draw;
    GlareStatus status;
    EXPECT_TRUE(buildSunGlare(record, camera, draw, &status)) << draw.reason;
}

TEST(SunGlareTest, RollMatrixOnTheFinerTable)
{
    struct Case {
        const char* name;
        int32_t turn;
        bool heldQuarter;
        int32_t z;
        std::array<int16_t, 9> m;
    };
    const Case cases[] = {
        {"none on 4,096", 4096, false, 0, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {"none on 8,192", 8192, false, 0, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {"a quarter about z", 4096, false, 1024, {0, -4096, 0, 4096, 0, 0, 0, 0, 4096}},
        // The quarter's cosine is held at 4095: 4095 x 4095 >> 12 = 4094.
        {"a held quarter", 4096, true, 0, {4094, 0, 0, 0, 4094, 0, 0, 0, 4094}},
        {"not a power of two", 4095, false, 1024, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
    };
    for (const Case& c : cases) {
        SunRecord record;
        record.turn = c.turn;
        if (c.heldQuarter)
            record.heldRanges = {{1000, 1100}};
        int16_t m[3][3];
        record.rollMatrix(0, 0, c.z, m);
        EXPECT_EQ(test::flatMatrix(m), c.m) << c.name;
    }
}

} // namespace
} // namespace qv
