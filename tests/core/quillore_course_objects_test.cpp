#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/text_utils.h"
#include "core/quillore_module.h"
#include "core/title_world.h"
#include "cpu/bus.h"
#include "guest_memory_test.h"

namespace qv {
namespace {

const char* const courseProfile[] = {
    "camera rot=80108000 pos=80108020 pos_offset=100,0,-200 pos_scale=2",
    "world_objects count=80100000 records=80100004 states=80100008 table=8010000C frames=80100100,80100200 "
    "row=80100010 lit=80100014 light=80100018 colours=80100400 scene=80100500,80100520,80150000",
    "world_effects trail=80160000 ribbon=80161000 sprites=80161100,80161200,80161300 frame=80100020 "
    "shift=80100024 paused=80100028 sections=80100030,80100034,80100038 fireworks=8010003C "
    "fireworks_when=80100040,80100044,80100046",
};

constexpr uint32_t records = 0x80110000;
constexpr uint32_t states = 0x80112000;
constexpr uint32_t modelTable = 0x80120004;
constexpr uint32_t models = 64;
constexpr uint32_t litSet = 0x80130000;

uint32_t primitivesOf(uint32_t model)
{
    return 0x80122000 + 0x100 * model;
}

uint32_t verticesOf(uint32_t model)
{
    return 0x80126000 + 0x40 * model;
}

// One course object: its record and state words.
struct CourseObject {
    int32_t base = 7;
    int32_t kindCode = 0;
    int32_t third = 0;
    int32_t effect = 0;
    int32_t tick = 20;
    int32_t variant = 0;
    int32_t selector = 0;
    int32_t active = 1;
};

class QuilloreCourseObjectsTest : public test::GuestMemoryTest {
protected:
    QuilloreModule module{"unused"};
    TitleWorld world;

    void SetUp() override
    {
        for (const char* line : courseProfile)
            readLine(line);
        layOutCourse();
    }

    void readLine(const char* line) { readModuleLine(module, line); }

    void place(uint32_t i, const CourseObject& object)
    {
        words(records + 48 * i, {object.base, object.kindCode, object.third, object.effect});
        words(states + 44 * i, {object.tick, object.variant, object.selector, 1000, -40, 3000});
        halves(states + 44 * i + 28, {0, 0, 0});
        word(states + 44 * i + 36, uint32_t(object.active));
    }

    // A packet header and its elements' first bytes, the element's index in its low byte.
    void packet(uint32_t model, int16_t type, uint16_t count, uint32_t size)
    {
        halves(primitivesOf(model), {type, int16_t(count)});
        for (uint32_t e = 0; e < count; ++e)
            for (uint32_t b = 0; b < size; b += 4)
                word(primitivesOf(model) + 4 + e * size + b, 0x00010000 * (e % 4) + 0x0100 * model + b);
    }

    void layOutCourse()
    {
        word(0x80100000, 1);
        words(0x80100004, {int32_t(records), int32_t(states), int32_t(modelTable)});
        half(0x80100010, 0);
        word(0x80100014, litSet);
        word(0x80100018, 0x80131000);
        // The model table: four vertices and one flat triangle of its own for every model.
        word(modelTable - 4, models);
        for (uint32_t m = 0; m < models; ++m) {
            words(modelTable + 12 * m, {int32_t(verticesOf(m)), 4, int32_t(primitivesOf(m))});
            for (uint32_t v = 0; v < 4; ++v)
                halves(verticesOf(m) + 8 * v, {int16_t(m + v), int16_t(2 * v), int16_t(-int32_t(v))});
            packet(m, 1, 1, 28);
        }
        // Animation: column 15 has three frames, the first 9 models on.
        word(0x80100100 + 4 * 4, 3);
        word(0x80100200 + 48 * 4, 9);

        // The lit set: three parts of one textured quadrilateral each.
        words(litSet, {3, int32_t(litSet + 0x100), int32_t(litSet + 0x140)});
        for (uint32_t part = 0; part < 3; ++part) {
            const uint32_t at = litSet + 0x20 + 0x30 * part;
            word(litSet + 12 + 4 * part, at);
            halves(at, {3, 1});
            words(at + 4, {int32_t(part), 0, 0, 0, 0, 0x12340000, 0x00150000, int32_t(part)});
        }
        for (uint32_t i = 0; i < 0x40; i += 4)
            word(litSet + 0x100 + i, 0x00030002 * (i + 1));
        // The light record and colours of row 0, the lights' angles and the sine table.
        halves(0x80131000 + 16, {4096, 0, 0, 0, 0, 2048, 0, 0, 0, 0, 4096});
        ASSERT_TRUE(bus.copyIn(0x80131000 + 40, "\x80\x40\x00", 3));
        halves(0x80100400, {4096, 2048, 0, 0, 0, 4096, 0, 0, 1024, 1024, 1024, 0});
        halves(0x80100500, {1024, 0, 0, 0, 0, 512, 0, 0, 0, 0, 0, 0});
        halves(0x80100520, {4096, 2048, 1024});
        for (uint32_t a = 0; a < 4096; ++a) {
            const double turn = 2 * M_PI * a / 4096;
            halves(0x80150000 + 4 * a,
                   {int16_t(std::lround(4096 * std::sin(turn))), int16_t(std::lround(4096 * std::cos(turn)))});
        }

        // Effects: frame 5, shift 2; halos of model 20 at the points of entry 21; twinkling
        // sprites of model 22, flashing of 23, glints of 25 and 26.
        word(0x80100020, 5);
        word(0x80100024, 2);
        packet(20, 7, 2, 20);
        halves(primitivesOf(21), {0, 3});
        for (uint32_t p = 0; p < 3; ++p)
            halves(primitivesOf(21) + 4 + 8 * p, {int16_t(10 * p), -5, 7, int16_t(0x0300)});
        packet(22, 11, 2, 32);
        packet(23, 11, 2, 28);
        packet(25, 11, 1, 32);
        packet(26, 11, 1, 32);
        for (uint32_t i = 0; i < 64; ++i) {
            word(0x80161100 + 4 * i, 0x010101 * i);
            word(0x80161200 + 4 * i, 0x020202 * i);
            if (i < 32)
                word(0x80161300 + 4 * i, 0x030303 * i);
        }
        // Trails and the ribbon's colours.
        for (uint32_t i = 0; i < 60; ++i)
            words(0x80160000 + 16 * i, {int32_t(100 * i), int32_t(-3 * i), int32_t(40 * i)});
        word(0x80161000, 0x00443322);
        // Two road sections, the second hinted; a firework of seven particles.
        words(0x80100030, {int32_t(0x80170000), 2, int32_t(0x80171000)});
        half(0x80170000 + 60 + 16, 100);
        half(0x80171000, 1);
        word(0x8010003C, 0x80172000);
        words(0x80172000 + 248, {int32_t(0x80173000), 0, 7, 2, 9, 14});
        words(0x80172000 + 248 + 40, {10, 20});
    }

    void describe(const CourseObject& object)
    {
        place(0, object);
        world = TitleWorld{};
        module.addCourseObjects(bus, world);
    }
};

struct KindCase {
    const char* name;
    CourseObject object;
    uint16_t row;
    std::vector<uint64_t> ids;
    std::vector<std::string> labels;
    std::vector<std::string> notes;
    std::vector<std::string> effectNotes;
    std::size_t glows;
};

std::string notRead(int kind)
{
    return "1 course object record of kind " + std::to_string(kind) +
           " drawn by the game, a kind not read yet (q9_objects)";
}

TEST_F(QuilloreCourseObjectsTest, EveryKindGivesItsBodiesNotesAndGlows)
{
    const std::string partLabel = " by record 0's third word ";
    const KindCase cases[] = {
        {"a plain object", {.base = 7}, 0, {300}, {"course object 7 (record 0)"}, {}, {}, 0},
        {"variant 250", {.base = 3, .variant = 250}, 0, {300}, {"course object 53 (record 0)"}, {}, {}, 0},
        {"variant 300", {.base = 3, .variant = 300}, 0, {300}, {"course object 3 (record 0)"}, {}, {}, 0},
        {"an animation step", {.base = 3, .selector = 12}, 1, {300}, {"course object 12 (record 0)"}, {}, {}, 0},
        {"the same step five rows on",
         {.base = 3, .selector = 12},
         5,
         {300},
         {"course object 12 (record 0)"},
         {},
         {},
         0},
        {"an animation of no frames", {.base = 3, .selector = 13}, 0, {}, {}, {notRead(0)}, {}, 0},
        {"an animation column out of range", {.base = 3, .selector = 10}, 0, {}, {}, {notRead(0)}, {}, 0},
        {"a lit object", {.base = 2, .kindCode = 11}, 0, {300}, {"the course's lit object 2 (record 0)"}, {}, {}, 0},
        {"a lit object past the set", {.base = 3, .kindCode = 1}, 0, {}, {}, {}, {}, 0},
        {"a rotor of a negative kind",
         {.kindCode = -9, .third = 1},
         0,
         {400},
         {"the course's lit object 1, a rotor (record 0)"},
         {},
         {},
         0},
        {"an object and its rotor",
         {.third = 14},
         0,
         {300, 400},
         {"course object 7 (record 0)", "the course's lit object 1, a rotor (record 0)"},
         {},
         {},
         0},
        {"a part turned a quarter",
         {.third = 2},
         0,
         {300, 500},
         {"course object 7 (record 0)", "course object 2" + partLabel + "2"},
         {},
         {},
         0},
        {"four parts",
         {.third = 4},
         0,
         {300, 500, 501, 502, 503},
         {"course object 7 (record 0)", "course object 2" + partLabel + "4", "course object 3" + partLabel + "4",
          "course object 4" + partLabel + "4", "course object 5" + partLabel + "4"},
         {},
         {},
         0},
        {"the last four models",
         {.third = 7},
         0,
         {300, 500, 501, 502, 503},
         {"course object 7 (record 0)", "course object 47" + partLabel + "7", "course object 48" + partLabel + "7",
          "course object 49" + partLabel + "7", "course object 50" + partLabel + "7"},
         {},
         {},
         0},
        {"a part of a kind not read",
         {.kindCode = 8, .third = 3},
         0,
         {500},
         {"course object 2" + partLabel + "3"},
         {notRead(8)},
         {},
         0},
        {"a kind not read", {.kindCode = 7}, 0, {}, {}, {notRead(7)}, {}, 0},
        {"an inactive object", {.third = 1, .active = 0}, 0, {}, {}, {}, {}, 0},
        {"halos",
         {.base = 20, .kindCode = 2, .third = 21},
         0,
         {},
         {},
         {},
         {"course record 0: halos, model 20 at entry 21's 3 points"},
         6},
        {"twinkling sprites",
         {.base = 22, .kindCode = 3},
         0,
         {},
         {},
         {},
         {"course record 0: twinkling sprites, model 22"},
         2},
        {"flashing sprites",
         {.base = 23, .kindCode = 4},
         0,
         {},
         {},
         {},
         {"course record 0: flashing sprites, model 23"},
         2},
        {"a firework",
         {.base = 1, .kindCode = 5, .selector = 1},
         0,
         {},
         {},
         {},
         {"course record 0: a firework, its record 1 (7 particles, step 3 past its fuse)"},
         6},
        {"a firework without its selector", {.base = 1, .kindCode = 5}, 0, {}, {}, {}, {}, 0},
        {"glints",
         {.base = 24, .kindCode = 6, .third = 5},
         0,
         {},
         {},
         {},
         {"course record 0: glints, model 25 (animated)", "course record 0: glints, model 26"},
         2},
        {"a vapour trail",
         {.effect = 2, .variant = 1},
         0,
         {300},
         {"course object 7 (record 0)"},
         {},
         {"course record 0: a vapour trail, slot 0, at half its depth"},
         36},
        {"a vapour trail behind all",
         {.effect = 25, .variant = 1},
         0,
         {300},
         {"course object 7 (record 0)"},
         {},
         {"course record 0: a vapour trail, slot 2, behind all"},
         36},
        {"a trail of a variant of no effect",
         {.effect = 2, .variant = 100},
         0,
         {300},
         {"course object 7 (record 0)"},
         {},
         {},
         0},
        {"a trail in slot 3", {.effect = 32, .variant = 1}, 0, {300}, {"course object 7 (record 0)"}, {}, {}, 0},
        {"a negative effect", {.effect = -5, .variant = 1}, 0, {300}, {"course object 7 (record 0)"}, {}, {}, 0},
        {"a ribbon",
         {.effect = 3, .variant = 1},
         4,
         {300},
         {"course object 7 (record 0)"},
         {},
         {"course record 0: a ribbon"},
         78},
        {"a ribbon on row 3", {.effect = 3, .variant = 1}, 3, {300}, {"course object 7 (record 0)"}, {}, {}, 0},
        {"a searchlight",
         {.effect = 1, .variant = 1},
         0,
         {300},
         {"course object 7 (record 0)"},
         {},
         {"course record 0: a searchlight, the road 35 course units below (section 1)"},
         20},
        {"sweeping beams",
         {.effect = 4, .variant = 1},
         0,
         {300},
         {"course object 7 (record 0)"},
         {},
         {"course record 0: sweeping beams, 202 sixteenths from the camera"},
         3},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        half(0x80100010, c.row);
        describe(c.object);
        std::vector<uint64_t> ids;
        std::vector<std::string> labels;
        for (const WorldBody& body : world.bodies) {
            ids.push_back(body.id);
            labels.push_back(body.label);
            EXPECT_EQ(body.course, 1);
            EXPECT_NE(body.modelKey, 0u);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(world.notes, c.notes);
        EXPECT_EQ(world.effectNotes, c.effectNotes);
        EXPECT_EQ(world.glows.size(), c.glows);
        for (const WorldGlow& glow : world.glows) {
            EXPECT_GE(glow.note, 1u);
            EXPECT_LE(glow.note, world.effectNotes.size());
        }
        if (!world.glows.empty()) {
            EXPECT_EQ(world.glows.back().note, world.effectNotes.size()) << "the last note made the last glows";
        }
    }
}

TEST_F(QuilloreCourseObjectsTest, CountsOutsideTheWalksLimitsDrawNothing)
{
    for (int32_t count : {65, 0, -1}) {
        SCOPED_TRACE(count);
        word(0x80100000, uint32_t(count));
        describe({.kindCode = 7, .third = 1});
        EXPECT_TRUE(world.bodies.empty());
        EXPECT_TRUE(world.notes.empty());
    }
    word(0x80100000, 1);
    word(0x80100008, 0x00112000);
    describe({});
    EXPECT_TRUE(world.bodies.empty()) << "states outside RAM";
}

TEST_F(QuilloreCourseObjectsTest, ARecordThatDoesNotReadEndsTheWalkWithoutNotes)
{
    // Three records of which the third runs past the end of RAM.
    const uint32_t nearEnd = 0x80200000 - 2 * 48 - 8;
    word(0x80100004, nearEnd);
    word(0x80100000, 3);
    for (uint32_t i = 0; i < 3; ++i)
        place(i, CourseObject{});
    words(nearEnd, {7, 7, 0, 0});
    words(nearEnd + 48, {7, 0, 0, 0});
    world = TitleWorld{};
    module.addCourseObjects(bus, world);
    ASSERT_EQ(world.bodies.size(), 1u);
    EXPECT_EQ(world.bodies[0].id, 301u);
    EXPECT_TRUE(world.notes.empty()) << "the kind-7 object of record 0 is not told";
}

TEST_F(QuilloreCourseObjectsTest, TwoObjectsOfOneModelShareItsKey)
{
    word(0x80100000, 3);
    place(0, {.base = 9});
    place(1, {.base = 9, .third = 3});
    place(2, {.base = 10});
    world = TitleWorld{};
    module.addCourseObjects(bus, world);
    ASSERT_EQ(world.bodies.size(), 4u);
    EXPECT_EQ(world.bodies[0].id, 300u);
    EXPECT_EQ(world.bodies[1].id, 301u);
    EXPECT_EQ(world.bodies[2].id, 508u) << "record 1's part";
    EXPECT_EQ(world.bodies[3].id, 302u);
    EXPECT_EQ(world.bodies[0].modelKey, world.bodies[1].modelKey);
    EXPECT_NE(world.bodies[0].modelKey, world.bodies[3].modelKey);
    // Placed in world units, the part set turned on its own.
    EXPECT_EQ(world.bodies[0].position, (std::array<double, 3>{450, -20, 1600}));
    EXPECT_EQ(world.bodies[2].rotation, identityRotation);

    TitleWorld again;
    module.addCourseObjects(bus, again);
    for (std::size_t b = 0; b < 4; ++b)
        EXPECT_EQ(again.bodies[b].modelKey, world.bodies[b].modelKey) << "the same course, step after step";
}

TEST_F(QuilloreCourseObjectsTest, LitObjectsNeedTheirSet)
{
    describe({.base = 2, .kindCode = 1});
    ASSERT_EQ(world.bodies.size(), 1u);
    // One quadrilateral of each of the set's three parts, each its own box.
    EXPECT_EQ(world.bodies[0].paint.size(), 3u);
    EXPECT_EQ(world.bodies[0].paint[2].uMax, 2);

    word(0x80100014, 0x00130000);
    describe({.base = 2, .kindCode = 1});
    EXPECT_TRUE(world.bodies.empty()) << "a set that does not read";
    EXPECT_TRUE(world.notes.empty());

    readLine("world_objects count=80100000 records=80100004 states=80100008 table=8010000C "
             "frames=80100100,80100200 row=80100010");
    describe({.base = 2, .kindCode = 1});
    EXPECT_TRUE(world.bodies.empty());
    EXPECT_EQ(world.notes, std::vector<std::string>{notRead(1)}) << "no lit line";
}

TEST_F(QuilloreCourseObjectsTest, TheCourseLightByRow)
{
    struct Case {
        uint16_t row;
        bool lit;
        // Light 1's direction, Y component.
        float y;
    };
    // Light 1's row of the light matrix is (0, 2048, 0); rows 2, 3 and 7 turn it over.
    const Case cases[] = {{0, true, 2.0f},  {6, true, 2.0f},  {2, true, -2.0f},
                          {3, true, -2.0f}, {7, true, -2.0f}, {16, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        half(0x80100010, c.row);
        describe({.base = 2, .kindCode = 1, .third = 1});
        ASSERT_EQ(world.bodies.size(), 2u);
        const CourseLightBlock& lit = world.bodies[0].light;
        const CourseLightBlock& rotor = world.bodies[1].light;
        EXPECT_EQ(lit.present, c.lit ? 1 : 0);
        EXPECT_EQ(rotor.present, c.lit ? 1 : 0);
        EXPECT_FLOAT_EQ(lit.directions[3 * 1 + 1], c.y);
        EXPECT_FLOAT_EQ(lit.scale, 1.0f);
    }
    // The rotor's light stands on the lights' angles: light 0 straight up at full strength.
    half(0x80100010, 0);
    describe({.base = 2, .kindCode = 1, .third = 1});
    EXPECT_FLOAT_EQ(world.bodies[1].light.directions[3 * 1 + 0], 4.0f);
    EXPECT_FLOAT_EQ(world.bodies[1].light.colours[0], 2.0f);
    EXPECT_EQ(world.bodies[1].light.op, 32);
}

TEST_F(QuilloreCourseObjectsTest, TheRotorSpinsWithTheTick)
{
    describe({.third = 1, .tick = 0});
    ASSERT_EQ(world.bodies.size(), 2u);
    EXPECT_EQ(world.bodies[1].rotation, identityRotation);
    // 392 a tick: at tick 11, 4312 is 216 past a whole turn.
    describe({.third = 1, .tick = 11});
    const std::array<float, 9> spun = world.bodies[1].rotation;
    describe({.third = 1, .tick = 11 + 4096});
    EXPECT_EQ(world.bodies[1].rotation, spun) << "a whole turn of ticks later";
    EXPECT_NEAR(spun[0], std::cos(2 * M_PI * 216 / 4096), 1e-6);
}

TEST_F(QuilloreCourseObjectsTest, TheEffectsContext)
{
    struct Case {
        const char* name;
        int32_t kindCode;
        std::size_t mirrors;
        int32_t shift;
        uint8_t paused;
        uint32_t views;
        double depthBias;
    };
    // Twinkling sprites: their depth bias is D(2) times the depth byte (0x10 here).
    const Case cases[] = {
        {"the main view", 3, 1, 2, 0, 1, 16.0 * 16 / 2},
        {"a mirror's object with no mirror", 13, 0, 2, 0, 1, 16.0 * 16 / 2},
        {"a mirror's object and a mirror", 13, 1, 2, 0, 3, 16.0 * 16 / 2},
        {"a shift past 16", 3, 0, 20, 0, 1, 262144.0 * 16 / 2},
        {"a negative shift", 3, 0, -4, 0, 1, 4.0 * 16 / 2},
    };
    for (uint32_t e = 0; e < 2; ++e)
        ASSERT_TRUE(bus.copyIn(primitivesOf(22) + 4 + 32 * e + 25, "\x10", 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        word(0x80100024, uint32_t(c.shift));
        place(0, {.base = 22, .kindCode = c.kindCode});
        world = TitleWorld{};
        world.mirrorViews.resize(c.mirrors);
        module.addCourseObjects(bus, world);
        ASSERT_EQ(world.glows.size(), 2u);
        EXPECT_EQ(world.glows[0].views, c.views);
        EXPECT_DOUBLE_EQ(world.glows[0].depthBias, c.depthBias);
    }
}

TEST_F(QuilloreCourseObjectsTest, APausedGameGivesEveryObjectVarietyNoughtAndKeepsItsFireworksStep)
{
    // Sweeping beams far off shine in the variety plus the variant's remainder.
    ASSERT_TRUE(bus.copyIn(0x80100028, "\x01", 1));
    describe({.effect = 4, .variant = 5});
    ASSERT_EQ(world.glows.size(), 3u);
    EXPECT_EQ(world.glows[0].corners[0].colour[0], 5 >> 1);
    describe({.base = 1, .kindCode = 5, .selector = 1});
    EXPECT_EQ(world.effectNotes, std::vector<std::string>{
                                     "course record 0: a firework, its record 1 (7 particles, step 4 past its fuse)"});
}

TEST_F(QuilloreCourseObjectsTest, FireworksHeldBackByTheGame)
{
    struct Case {
        uint32_t when;
        uint16_t first;
        int16_t second;
        bool drawn;
    };
    const Case cases[] = {{2, 1, 5, false}, {2, 1, -1, false}, {2, 1, 6, true}, {3, 1, 5, true}, {2, 0, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.when) + " " + std::to_string(c.first) + " " + std::to_string(c.second));
        word(0x80100040, c.when);
        half(0x80100044, c.first);
        half(0x80100046, uint16_t(c.second));
        describe({.base = 1, .kindCode = 5, .selector = 1});
        EXPECT_EQ(world.glows.size(), c.drawn ? 6u : 0u);
    }
    word(0x80100040, 0);
    words(0x80172000 + 248 + 16, {6});
    describe({.base = 1, .kindCode = 5, .selector = 1});
    EXPECT_TRUE(world.effectNotes.empty()) << "more particles than room";
}

} // namespace
} // namespace qv
