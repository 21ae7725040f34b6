#include <gtest/gtest.h>

#include <cstring>

#include "core/course_effects.h"
#include "cpu/bus.h"

namespace qv {
namespace {

using Point = std::array<double, 3>;

void expectPoint(const Point& actual, const Point& expected)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], 1e-9) << "axis " << axis;
}

TEST(CourseEffectsTest, TheVarietyIsTheSameForTheSameStepAndObject)
{
    // Worked out by hand from the mix of the step and the object's number.
    const uint32_t byStep[] = {3, 0, 0, 3, 1, 0, 5, 7};
    const uint32_t byObject[] = {0, 9, 3, 1, 7, 0, 7, 3};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(objectVariety(i, 0), byStep[i]) << "step " << i;
        EXPECT_EQ(objectVariety(5, i), byObject[i]) << "object " << i;
    }
}

TEST(CourseEffectsTest, NotesAreNumberedFromOne)
{
    TitleWorld world;
    world.effectNotes.push_back("car 0: its glow (kind 3)");
    EffectContext context;
    context.record = 12;
    addEffectNote(context, "a ribbon", world);
    EXPECT_EQ(world.effectNotes.back(), "course record 12: a ribbon");
    EXPECT_EQ(context.note, 2u);
    EXPECT_EQ(courseGlow(context).note, 2u);
    world.effectNotes.resize(70000);
    addEffectNote(context, "a ribbon", world);
    EXPECT_EQ(context.note, 0xFFFFu);
}

// A sprite element of 32 bytes: four vertex indices, texture words, phase, depth and a centre.
std::vector<uint8_t> spriteElement(uint8_t phase, int8_t depth, int16_t x, int16_t y, int16_t z)
{
    std::vector<uint8_t> e(32, 0);
    const uint16_t indices[4] = {0, 1, 2, 3};
    std::memcpy(e.data(), indices, 8);
    const uint8_t texture[12] = {1, 2, 0x34, 0x12, 3, 4, 0x45, 0x00, 5, 6, 7, 8};
    std::memcpy(e.data() + 12, texture, 12);
    e[24] = phase;
    e[25] = uint8_t(depth);
    const int16_t centre[3] = {z, x, y};
    std::memcpy(e.data() + 26, centre, 6);
    return e;
}

CourseModel spriteModel(std::size_t size)
{
    CourseModel model;
    model.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    model.elements = spriteElement(2, -3, 10, 20, 30);
    model.elements.resize(size);
    model.count = 1;
    return model;
}

SpriteColours walkColours(std::size_t count)
{
    SpriteColours colours;
    for (uint32_t i = 0; i < count; ++i)
        colours.push_back(0x010101u * i | (i % 2 == 0 ? 0x03000000u : 0u));
    return colours;
}

TEST(CourseEffectsTest, TwinklingAndFlashingSpritesWalkTheirColoursFromOppositeSidesOfTheirPhase)
{
    struct Case {
        bool twinkling;
        uint32_t frame;
        uint8_t colour;
    };
    const Case cases[] = {{true, 5, 3}, {true, 6, 4}, {true, 1, 63}, {false, 5, 7}, {false, 6, 8}, {false, 62, 0}};
    EffectContext context;
    context.positionScale = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.twinkling ? "twinkling" : "flashing") + " frame " + std::to_string(c.frame));
        std::vector<WorldGlow> glows;
        if (c.twinkling)
            addTwinklingSprites(context, spriteModel(32), walkColours(64), c.frame, glows);
        else
            addFlashingSprites(context, spriteModel(28), walkColours(64), c.frame, glows);
        ASSERT_EQ(glows.size(), 1u);
        const WorldGlow& glow = glows[0];
        for (const WorldGlow::Corner& corner : glow.corners)
            EXPECT_EQ(corner.colour[1], c.colour);
        EXPECT_EQ(glow.textured, 1);
        EXPECT_EQ(glow.palette, 0x1234);
        EXPECT_EQ(glow.page, 0x0045);
        // Bit 25 set on even entries: the page's mode 2, plus one.
        EXPECT_EQ(glow.blend, c.colour % 2 == 0 ? 3 : 0);
        EXPECT_EQ(glow.rawTexture, c.colour % 2 == 0 ? 1 : 0);
        EXPECT_EQ(glow.corners[3].u, 7);
        EXPECT_EQ(glow.corners[3].v, 8);
        EXPECT_FLOAT_EQ(glow.depthFactor, 0.25f);
        EXPECT_DOUBLE_EQ(glow.depthBias, -3 * 4 / 2.0);
        EXPECT_DOUBLE_EQ(glow.farLimit, 16 * 448 / 2.0);
        if (c.twinkling) {
            EXPECT_EQ(glow.shape, 2);
            expectPoint(glow.centre, {80, 160, 240});
            expectPoint(glow.corners[1].offset, {32, 40, 0});
        } else {
            EXPECT_EQ(glow.shape, 0);
            EXPECT_EQ(glow.oneSided, 1);
            expectPoint(glow.corners[1].offset, {8, 10, 12});
        }
    }
}

TEST(CourseEffectsTest, GlintsOfABodyKeepTheirCentreAndOthersArePlaced)
{
    EffectContext context;
    context.parent = 301;
    std::vector<WorldGlow> glows;
    addGlints(context, spriteModel(32), walkColours(32), 40, true, glows);
    addGlints(context, spriteModel(32), walkColours(32), 40, false, glows);
    addGlints(context, spriteModel(32), walkColours(32), 41, false, glows);
    context.parent = 0;
    context.rotation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    context.position = {1, 2, 3};
    addGlints(context, spriteModel(32), walkColours(32), 40, true, glows);
    ASSERT_EQ(glows.size(), 4u);
    EXPECT_EQ(glows[0].corners[0].colour[0], 10) << "(40 + 2) & 31";
    EXPECT_EQ(glows[1].corners[0].colour[0], 0);
    EXPECT_EQ(glows[2].corners[0].colour[0], 0) << "the second model never changes";
    EXPECT_EQ(glows[0].parent, 301u);
    expectPoint(glows[0].centre, {40, 80, 120});
    expectPoint(glows[0].corners[2].offset, {7, 8, 0});
    EXPECT_EQ(glows[3].parent, 0u);
    expectPoint(glows[3].centre, {121, 82, -37});
    EXPECT_DOUBLE_EQ(glows[0].farLimit, 4 * 448);
}

TEST(CourseEffectsTest, HalosAreSpritesOfEveryPointAndElement)
{
    CourseModel model;
    model.vertices = {{1, 2, 3}, {4, 5, 6}};
    model.elements.assign(40, 0);
    const uint16_t indices[3] = {0, 1, 9};
    std::memcpy(model.elements.data(), indices, 6);
    const uint32_t colours[3] = {0x02112233, 0x00445566, 0x00778899};
    std::memcpy(model.elements.data() + 8, colours, 12);
    const std::vector<HaloPoint> points = {{{10, -5, 7}, 3}, {{0, 0, 0}, -2}};
    EffectContext context;
    context.shift = 1;
    std::vector<WorldGlow> glows;
    addHalos(context, model, points, 0.5f, glows);
    ASSERT_EQ(glows.size(), 4u);
    const WorldGlow& first = glows[0];
    EXPECT_EQ(first.shape, 2);
    EXPECT_EQ(first.blend, 2);
    EXPECT_EQ(first.cornerCount, 3);
    expectPoint(first.centre, {40, -20, 28});
    expectPoint(first.corners[1].offset, {16, 20, 0});
    expectPoint(first.corners[2].offset, {0, 0, 0});
    EXPECT_EQ(first.corners[0].colour[0], 0x33);
    EXPECT_EQ(first.corners[2].colour[2], 0x77);
    EXPECT_FLOAT_EQ(first.roll, 0.5f);
    EXPECT_DOUBLE_EQ(first.depthBias, 8 * 3);
    EXPECT_DOUBLE_EQ(first.farLimit, 8 * 298);
    EXPECT_EQ(glows[1].blend, 0) << "its first colour word without bit 25";
    EXPECT_DOUBLE_EQ(glows[2].depthBias, 8 * -2);
}

Firework sevenParticles()
{
    Firework firework;
    firework.colourSteps = 2;
    firework.colourIndex = 3;
    firework.origin = {100, 0, -100};
    for (uint32_t i = 0; i < 16; ++i) {
        firework.firstColours[i] = 0x000001u * i;
        firework.secondColours[i] = 0x000100u * i;
    }
    for (int16_t p = 0; p < 9; ++p)
        firework.particles.push_back({{p, 0, 0}, {p, 1, 0}});
    return firework;
}

TEST(CourseEffectsTest, AFireworkDrawsItsParticlesInThreesStepping)
{
    EffectContext context;
    context.positionScale = 4;
    std::vector<WorldGlow> glows;
    addFirework(context, sevenParticles(), 7, glows);
    ASSERT_EQ(glows.size(), 6u);
    glows.clear();
    addFirework(context, sevenParticles(), 9, glows);
    ASSERT_EQ(glows.size(), 9u);
    // Index 3 steps to 2 at the first three, colour entry 3; two threes later to 1, entry 2.
    const uint8_t entries[9] = {3, 3, 3, 3, 3, 3, 2, 2, 2};
    for (std::size_t p = 0; p < 9; ++p) {
        EXPECT_EQ(glows[p].corners[0].colour[0], entries[p]) << p;
        EXPECT_EQ(glows[p].corners[1].colour[1], entries[p]) << p;
    }
    const WorldGlow& glow = glows[4];
    EXPECT_EQ(glow.shape, 3);
    EXPECT_EQ(glow.blend, 2);
    EXPECT_EQ(glow.fixedDepth, 1);
    EXPECT_DOUBLE_EQ(glow.depthBias, 4.0 / 4 * 447);
    EXPECT_DOUBLE_EQ(glow.farLimit, 0.0);
    expectPoint(glow.centre, {(4 * 16 + 800) / 4.0, 0, -800 / 4.0});
    expectPoint(glow.end, {(4 * 16 + 800) / 4.0, 16 / 4.0, -800 / 4.0});
}

TEST(CourseEffectsTest, AFireworkTurnsItsParticlesByItsAngles)
{
    Firework firework = sevenParticles();
    firework.origin = {};
    firework.angles = {0, 1024, 0};
    EffectContext context;
    std::vector<WorldGlow> glows;
    addFirework(context, firework, 3, glows);
    ASSERT_EQ(glows.size(), 3u);
    // A quarter turn b: rows (0, 0, -1), (0, 1, 0), (1, 0, 0); (2, 0, 0) goes to (0, 0, 2).
    expectPoint(glows[2].centre, {0, 0, 32});
    expectPoint(glows[2].end, {0, 16, 32});
}

TEST(CourseEffectsTest, ACourseModelReadsItsFirstPacket)
{
    Bus bus;
    const uint32_t entry[3] = {0x80101000, 2, 0x80102000};
    ASSERT_TRUE(bus.copyIn(0x80100000 + 12 * 3, entry, sizeof entry));
    const int16_t vertices[8] = {1, 2, 3, 0, -4, -5, -6, 0};
    ASSERT_TRUE(bus.copyIn(0x80101000, vertices, sizeof vertices));
    const uint16_t header[2] = {7, 2};
    ASSERT_TRUE(bus.copyIn(0x80102000, header, sizeof header));
    CourseModel model;
    ASSERT_TRUE(readCourseModel(bus, 0x80100000, 3, 20, model));
    EXPECT_EQ(model.vertices.size(), 2u);
    EXPECT_EQ(model.vertices[1], (std::array<int16_t, 3>{-4, -5, -6}));
    EXPECT_EQ(model.type, 7);
    EXPECT_EQ(model.count, 2);
    EXPECT_EQ(model.elements.size(), 40u);

    const uint16_t tooMany[2] = {7, 1025};
    ASSERT_TRUE(bus.copyIn(0x80102000, tooMany, sizeof tooMany));
    EXPECT_FALSE(readCourseModel(bus, 0x80100000, 3, 20, model));
    const uint32_t outside[3] = {0x80101000, 2, 0x00102000};
    ASSERT_TRUE(bus.copyIn(0x80100000 + 12 * 3, outside, sizeof outside));
    EXPECT_FALSE(readCourseModel(bus, 0x80100000, 3, 20, model));
}

} // namespace
} // namespace qv
