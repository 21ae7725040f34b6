#include <gtest/gtest.h>

#include <cstring>

#include "core/car_lamps.h"
#include "core/car_models.h"
#include "cpu/bus.h"

namespace qv {
namespace {

TEST(CarModelsTest, ModelKeysAreFnv1aOfWholeVertexRanges)
{
    EXPECT_EQ(fnv1a64(nullptr, 0), 0xCBF29CE484222325ull);
    EXPECT_EQ(fnv1a64(reinterpret_cast<const uint8_t*>("a"), 1), 0xAF63DC4C8601EC8Cull);
    Bus bus;
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(bus.copyIn(0x80040000, bytes, sizeof bytes));
    uint64_t key = 0;
    ASSERT_TRUE(modelKeyOfRange(bus, 0x80040000, 0x80040008, key));
    EXPECT_EQ(key, fnv1a64(bytes, sizeof bytes));
    struct Case {
        uint32_t start, end;
    };
    const Case refused[] = {
        {0x80040000, 0x80050008}, {0x80040000, 0x80040004}, {0x80040008, 0x80040000},
        {0x80040000, 0x80040000}, {0x00040000, 0x00040008}, {0x801FFFF8, 0x80200000},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(modelKeyOfRange(bus, c.start, c.end, key)) << std::hex << c.start << "-" << c.end;
    EXPECT_TRUE(modelKeyOfRange(bus, 0x80040000, 0x80050000, key)) << "64 KiB is the most";
}

TEST(CarModelsTest, ModelNamesFromTheSlotsTables)
{
    struct Case {
        uint32_t select;
        int16_t paint;
        bool second;
        const char* name;
    };
    const Case cases[] = {
        {0x00170201, 0, false, "141"},   {0x00050100, 3, true, "363:2p"}, {0x00130002, 5, false, "517"},
        {0x00130102, 5, false, "537:4"}, {0x00270002, 1, false, "517"},   {0x00000000, -2, false, "338:-3"},
        {0x00000000, 0, true, "18p"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(carModelNumber(c.select, c.paint, c.second), c.name) << std::hex << c.select;
}

TEST(CarLampsTest, BasicLampsFromTheSwitchNightTailAndBrake)
{
    struct Case {
        uint32_t headSwitch, night;
        int32_t tail, brake;
        float head, tailLevel, brakeLevel;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 1, 0, 0},
        {3, 0, 300, -5, 1, 255 / 128.0f, 0},
        {2, 2, 64, 128, 0, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        BodyControls lamps;
        lampList(c.headSwitch, c.night, c.tail, c.brake, lamps);
        EXPECT_EQ(lamps,
                  (BodyControls{{"light_head", c.head}, {"light_tail", c.tailLevel}, {"light_brake", c.brakeLevel}}));
    }
}

TEST(CarLampsTest, FlareAndCueOnlyWithTheHeadLampsAndTheRing)
{
    struct Case {
        uint32_t headSwitch, night;
        int32_t flare, ring, cue;
        float flareLevel, cueLevel;
    };
    const Case cases[] = {
        {1, 0, 1024, 1, 2048, 0.75f, 0.5f}, {1, 0, -10, 1, 5000, 1.0f, 1.0f}, {1, 0, 9000, 1, -1, 0, 0},
        {1, 0, 1024, 0, 2048, 0, 0},        {0, 0, 1024, 1, 2048, 0, 0},      {0, 3, 0, 2, 4096, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        BodyControls lamps;
        flareLamps(c.headSwitch, c.night, c.flare, c.ring, c.cue, lamps);
        EXPECT_EQ(lamps, (BodyControls{{"light_flare", c.flareLevel}, {"light_head_cue", c.cueLevel}}));
    }
}

TEST(CarLampsTest, EffectNotesNameTheCarAndTheMirror)
{
    TitleWorld world;
    EffectContext context;
    context.carId = 3;
    addCarEffectNote(context, "its glow (kind 3)", world);
    EXPECT_EQ(context.note, 1u);
    context.mirror = true;
    addCarEffectNote(context, "x", world);
    EXPECT_EQ(world.effectNotes, (std::vector<std::string>{"car 3: its glow (kind 3)", "car 3 in the mirror: x"}));
    EXPECT_EQ(context.note, 2u);
}

TEST(CarLampsTest, JetColoursFadeByTheBrightness)
{
    JetColours from{};
    JetColours to{};
    from.fill(0xAA102030u);
    to.fill(0x11F0D0FFu);
    const JetColours half = fadeJetColours(from, to, 2048);
    EXPECT_EQ(half[0], 0xAA807897u) << "each channel half way; the top byte the first's";
    const JetColours past = fadeJetColours(from, to, 8192);
    EXPECT_EQ(past[5] & 0xFFFFFF, 0xFFFFFFu) << "clamped to 255";
}

TEST(CarLampsTest, HaloFanAndJetGlows)
{
    std::array<int16_t, 36> points{};
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = int16_t(i * 4);
    EffectContext context;
    context.positionScale = 2;
    context.shift = 1;
    context.parent = 7;
    context.views = 2;
    std::vector<WorldGlow> glows;
    haloFan(points, 0x00123456, context, glows);
    ASSERT_EQ(glows.size(), 16u);
    const WorldGlow& last = glows[15];
    EXPECT_EQ(last.shape, 2);
    EXPECT_EQ(last.blend, 2);
    EXPECT_EQ(last.cornerCount, 3);
    EXPECT_EQ(last.centre, (std::array<double, 3>{0, -46, 76}));
    EXPECT_EQ(last.corners[2].offset[0], 64.0) << "point 16's X halved";
    EXPECT_EQ(last.corners[0].colour[0], 0x56);
    EXPECT_EQ(last.corners[0].colour[1], 0x76);
    EXPECT_EQ(last.corners[0].colour[2], 0x36);
    EXPECT_EQ(last.corners[1].colour[0], 0);
    EXPECT_EQ(last.depthBias, -23 * 4.0);
    EXPECT_EQ(last.farLimit, 448 * 4.0);
    EXPECT_EQ(last.parent, 7u);
    EXPECT_EQ(last.views, 2u);

    JetColours faded{};
    faded[5] = 0x00804020;
    std::vector<Spark> sparks(3);
    sparks[0].life = 170;
    sparks[1].life = 5000;
    sparks[1].position[0] = 320;
    sparks[1].velocity[0] = 160;
    sparks[2].life = 2048;
    glows.clear();
    jetGlows(EffectModel{}, EffectModel{}, sparks, faded, context, glows);
    ASSERT_EQ(glows.size(), 2u) << "a spark of life 170 is not drawn";
    EXPECT_EQ(glows[0].shape, 3);
    EXPECT_EQ(glows[0].corners[0].colour[0], 0x20) << "full colour";
    EXPECT_EQ(glows[0].corners[0].offset[0], double((320 - 10) >> 4) / 2);
    EXPECT_EQ(glows[0].corners[1].offset[0], double((320 - 10 + 20) >> 4) / 2);
    EXPECT_EQ(glows[1].corners[1].colour[1], 0x20) << "half the life, half the colour";
}

TEST(CarLampsTest, EffectModelsAreReadWithinTheirLimits)
{
    Bus bus;
    const uint32_t header[3] = {0x80050000, 2, 0x80050100};
    ASSERT_TRUE(bus.copyIn(0x80040000, header, sizeof header));
    const uint32_t packet = 0x00010000;
    ASSERT_TRUE(bus.copyIn(0x80050100, &packet, 4));
    EffectModel model;
    ASSERT_TRUE(readEffectModel(bus, 0x80040000, 20, model));
    EXPECT_EQ(model.vertices.size(), 2u);
    EXPECT_EQ(model.packet.size(), 24u);
    const uint32_t tooMany[3] = {0x80050000, 1025, 0x80050100};
    ASSERT_TRUE(bus.copyIn(0x80040000, tooMany, sizeof tooMany));
    EXPECT_FALSE(readEffectModel(bus, 0x80040000, 20, model));
}

} // namespace
} // namespace qv
