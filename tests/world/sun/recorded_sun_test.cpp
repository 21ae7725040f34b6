#include "core/sun_record.h"
#include "sun_fixtures.h"
#include "sun_law_sprites.h"
#include "temp_folder.h"
#include "world/stage/stage_frame.h"
#include "world/sun/recorded_sun.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace qv {
namespace {

using test::knownRecord;
using test::straightCamera;

TEST(RecordedSunTest, KnownStageDrawsEveryPrimitiveInOrder)
{
    SunLawDraw draw;
    SunLawStatus status;
    ASSERT_TRUE(projectRecordedSun(knownRecord(), straightCamera(), draw, &status)) << draw.reason;
    EXPECT_EQ(status.sx, 50);
    EXPECT_EQ(status.sy, 25);
    EXPECT_EQ(status.s, 75);
    EXPECT_EQ(status.k, 3072);
    EXPECT_TRUE(status.inside);
    EXPECT_EQ(status.chainComputed, 5);
    EXPECT_EQ(status.chainUsed, 4);
    EXPECT_EQ(draw.skyGlow, 0.0f);

    // Disc, four rays, the grey, one sprite, four quadrants, one sprite.
    ASSERT_EQ(draw.prims.size(), 12u);
    const SunPrim& disc = draw.prims[0];
    EXPECT_EQ(disc.part, SunPrim::sunBody);
    EXPECT_EQ(test::quadOf(disc), (test::SunQuad{45, 20, 55, 20, 45, 30, 55, 30}));
    EXPECT_EQ(disc.u[1], 3);
    EXPECT_EQ(disc.v[2], 4);
    EXPECT_EQ(disc.colour[1], 77);
    EXPECT_EQ(disc.source[3].present, 1);
    EXPECT_EQ(disc.source[3].vector[0], 110);
    EXPECT_EQ(disc.source[3].sz, 1000);
    EXPECT_EQ(disc.source[3].h, 500);
    EXPECT_EQ(disc.source[3].rt[4], 4096);

    // Ray 0 unturned about the sun; ray 1 a quarter turn on, its middle corners swapped.
    EXPECT_EQ(test::quadOf(draw.prims[1]), (test::SunQuad{10, -15, 50, -15, 10, 25, 50, 25}));
    EXPECT_EQ(test::quadOf(draw.prims[2]), (test::SunQuad{90, -15, 50, -15, 90, 25, 50, 25}));
    EXPECT_EQ(draw.prims[2].colour[0], 41);
    EXPECT_EQ(draw.prims[2].source[1].vector[0], -40); // V2's source follows its corner
    EXPECT_EQ(draw.prims[2].source[1].rt[1], -4096);
    EXPECT_EQ(draw.prims[2].source[1].tr[0], 50);
    EXPECT_EQ(draw.prims[2].source[3].vector[2], 1000); // the sun's own
    EXPECT_EQ(draw.prims[4].x[3], 50);

    const SunPrim& grey = draw.prims[5];
    EXPECT_EQ(grey.part, SunPrim::sunGlare);
    EXPECT_EQ(grey.rect, 1);
    EXPECT_EQ(grey.colour[2], 100);
    EXPECT_EQ(grey.x[1], 320);
    EXPECT_EQ(grey.y[1], 240);
    EXPECT_EQ(grey.page, 0x40);

    // The element at threshold 4 is skipped; the others keep their order.
    const SunPrim& sprite = draw.prims[6];
    EXPECT_EQ(test::quadOf(sprite), (test::SunQuad{17, 4, 33, 4, 17, 20, 33, 20}));
    EXPECT_EQ(sprite.colour[0], 3);
    EXPECT_EQ(sprite.palette, 7);
    EXPECT_EQ(sprite.page, 0x33);
    EXPECT_EQ(sprite.u[0], 64);
    EXPECT_EQ(sprite.u[1], 80);
    EXPECT_EQ(sprite.v[3], 16);

    // Quadrants of the element at the sun's mirror image (-50, -25), each from its far corner.
    EXPECT_EQ(test::quadOf(draw.prims[7]), (test::SunQuad{-54, -29, -50, -29, -54, -25, -50, -25}));
    EXPECT_EQ(test::quadOf(draw.prims[10]), (test::SunQuad{-46, -21, -50, -21, -46, -25, -50, -25}));
    EXPECT_EQ(draw.prims[10].u[0], 16);
    EXPECT_EQ(draw.prims[10].u[1], 24);
    EXPECT_EQ(draw.prims[10].v[2], 40);
    EXPECT_EQ(draw.prims[10].colour[0], 2);

    // -2048 x 25 / 4096 = -12.5 goes to -12, toward zero.
    const SunPrim& last = draw.prims[11];
    EXPECT_EQ(last.x[0], -25 - 1);
    EXPECT_EQ(last.y[0], -12 - 1);
    EXPECT_EQ(last.u[0], 96);
}

TEST(RecordedSunTest, RecordsThatCannotRunFailWithAReason)
{
    struct Case {
        const char* name;
        void (*change)(SunRecord&, SunCamera&);
        const char* reason;
    };
    const Case cases[] = {
        {"no rules", [](SunRecord& r, SunCamera&) { r.hasRules = false; },
         "the title's record has no rules for its sun"},
        {"no light", [](SunRecord& r, SunCamera&) { r.hasLight = false; },
         "the record has no light: no vector to project"},
        {"lens beyond twice the depth", [](SunRecord& r, SunCamera&) { r.lightVector[2] = 10; },
         "the sun's projection raised the GTE's error flag"},
        {"on the window's edge",
         [](SunRecord& r, SunCamera& c) {
             r.windowB = 25;
             c.requireInside = true;
         },
         "outside the window the title draws its sun in"},
    };
    for (const Case& c : cases) {
        SunRecord record = knownRecord();
        SunCamera camera = straightCamera();
        c.change(record, camera);
        SunLawDraw draw;
        draw.prims.resize(3);
        draw.text = "kept";
        EXPECT_FALSE(projectRecordedSun(record, camera, draw, nullptr)) << c.name;
        EXPECT_EQ(draw.reason, c.reason) << c.name;
        EXPECT_TRUE(draw.prims.empty()) << c.name;
        EXPECT_EQ(draw.text, "kept") << c.name;
    }
}

TEST(RecordedSunTest, WhatFollowsTheGreyAndTheChainLevel)
{
    struct Case {
        const char* name;
        void (*change)(SunRecord&, SunCamera&);
        size_t prims;
        float skyGlow;
        int32_t k;
        int32_t chainUsed;
        bool inside;
    };
    const Case cases[] = {
        {"nothing after the grey", [](SunRecord& r, SunCamera&) { r.afterGrey = 0; }, 5, 0.0f, 3072, 0, true},
        // (3072 - 2000) x 1000 x 2 >> 16 = 32; no grey rectangle.
        {"the sky's glow", [](SunRecord& r, SunCamera&) { r.afterGrey = 2; }, 11, 32.0f, 3072, 4, true},
        {"a given level above the cap", [](SunRecord&, SunCamera& c) { c.chainLevel = 10; }, 16, 0.0f, 3072, 10, true},
        {"no chain", [](SunRecord&, SunCamera& c) { c.noChain = true; }, 6, 0.0f, 3072, 0, true},
        {"a given level of 0 over no chain",
         [](SunRecord&, SunCamera& c) {
             c.noChain = false;
             c.chainLevel = 0;
         },
         6, 0.0f, 3072, 0, true},
        // k 0 sits below the grey: no grey, no fold; level 1 + ((0 - 800) >> 5) = -24.
        {"no span", [](SunRecord& r, SunCamera&) { r.span = 0; }, 5, 0.0f, 0, -24, true},
        {"outside but not required", [](SunRecord& r, SunCamera&) { r.windowA = -110; }, 12, 0.0f, 3072, 4, false},
        {"no disc", [](SunRecord& r, SunCamera&) { r.drawsDisc = false; }, 11, 0.0f, 3072, 4, true},
        {"no rays when S reaches glowFrom", [](SunRecord& r, SunCamera&) { r.glowFrom = 75; }, 8, 0.0f, 3072, 4, true},
    };
    for (const Case& c : cases) {
        SunRecord record = knownRecord();
        SunCamera camera = straightCamera();
        c.change(record, camera);
        SunLawDraw draw;
        SunLawStatus status;
        ASSERT_TRUE(projectRecordedSun(record, camera, draw, &status)) << c.name << ": " << draw.reason;
        EXPECT_EQ(draw.prims.size(), c.prims) << c.name;
        EXPECT_EQ(draw.skyGlow, c.skyGlow) << c.name;
        EXPECT_EQ(status.k, c.k) << c.name;
        EXPECT_EQ(status.chainUsed, c.chainUsed) << c.name;
        EXPECT_EQ(status.inside, c.inside) << c.name;
    }
}

TEST(RecordedSunTest, OutOfRangeValuesWrapLikeTheConsole)
{
    // Counts past 31 and products past 32 bits, as a crafted record may hold them.
    SunRecord record = knownRecord();
    record.afterGrey = 2;
    record.glowShift = 33;     // as 1
    record.glowSide = INT_MAX; // the side's negation wraps
    record.brightnessShift = -1;
    record.greyShift = 99;
    record.greyMul = INT_MAX;
    record.skyMul = INT_MAX;
    record.foldB = INT_MAX;
    record.chainBase = INT_MAX;
    record.glowTurnX = INT_MAX;
    record.glowQuarter = INT_MIN;
    record.span = INT_MAX;
    SunLawDraw draw;
    SunLawStatus status;
    EXPECT_TRUE(projectRecordedSun(record, straightCamera(), draw, &status)) << draw.reason;
    EXPECT_EQ(draw.prims[1].colour[0], uint8_t((200 - 75) / 2 + 10));
}

TEST(RecordedSunTest, ACraftedStageFileRunsClean)
{
    // Shift counts far outside 0 to 31 and products past 32 bits, read from a stage file.
    test::TempFolder folder{"crafted sun"};
    folder.write("stage.txt", "version 1\n"
                              "sun_record_light 100 50 1000 90 40 1000 110 40 1000 90 60 1000 110 60 1000\n"
                              "sun_record_word 1 2 300\n"
                              "sun_record_window 2147483647 2147483647 -2147483648\n"
                              "sun_record_disc 1 2 3 4 5 6 7\n"
                              "sun_record_glow 1 2 3 4 5 6 2147483647 -5000 2147483647 -2147483648 "
                              "2147483647 2147483647 -2147483648\n"
                              "sun_record_chain 1 -2147483648 2147483647 2147483647 -2147483648 4000 "
                              "2147483647 2147483647 0 255 255 255 255 255 255 255 255\n"
                              "sun_record_element 1 0 3 -32768 -32768\n"
                              "sun_record_element 3 0 3 32767 32767\n"
                              "sun_record_grey -2147483648 2147483647 -77 0 0 320 240 1\n"
                              "sun_record_sky 2147483647\n");
    StageFrame frame;
    std::string reason;
    ASSERT_TRUE(StageFrame::readStageTxt(folder.root().string(), frame, &reason, nullptr)) << reason;
    ASSERT_TRUE(frame.sunRecord.hasRules);
    SunLawDraw draw;
    EXPECT_TRUE(projectRecordedSun(frame.sunRecord, straightCamera(), draw, nullptr)) << draw.reason;
    EXPECT_FALSE(draw.prims.empty());
}

TEST(RecordedSunTest, RotationOfThreeAngles)
{
    struct Case {
        const char* name;
        int32_t x, y, z;
        std::array<int16_t, 9> m;
    };
    const Case cases[] = {
        {"none", 0, 0, 0, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {"a quarter about z", 0, 0, 1024, {0, -4096, 0, 4096, 0, 0, 0, 0, 4096}},
        {"back a quarter about z", 0, 0, -1024, {0, 4096, 0, -4096, 0, 0, 0, 0, 4096}},
        {"past a whole turn", 0, 0, 4096 + 1024, {0, -4096, 0, 4096, 0, 0, 0, 0, 4096}},
        {"a quarter about y", 0, 1024, 0, {0, 0, 4096, 0, 4096, 0, -4096, 0, 0}},
        {"a quarter about x", 1024, 0, 0, {4096, 0, 0, 0, 0, -4096, 0, 4096, 0}},
        // sin and cos of an eighth are 2896.3, so 2896; 2896 x 2896 >> 12 is 2047.56: 2047,
        // and its negation floors to -2048.
        {"an eighth about y and z", 0, 512, 512, {2047, -2048, 2896, 2896, 2896, 0, -2047, 2047, 2896}},
    };
    for (const Case& c : cases) {
        int16_t m[3][3];
        sunRotation(c.x, c.y, c.z, m);
        EXPECT_EQ(test::flatMatrix(m), c.m) << c.name;
    }
}

} // namespace
} // namespace qv
