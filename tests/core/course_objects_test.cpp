#include <gtest/gtest.h>

#include "core/course_objects.h"
#include "core/quillore_records.h"
#include "cpu/bus.h"

namespace qv {
namespace {

constexpr uint32_t table = 0x80100004;

// A model table of three models: four vertices each, then each model's packets.
class CourseModelKeyTest : public testing::Test {
protected:
    Bus bus;

    void SetUp() override
    {
        put(table - 4, uint32_t(3));
        for (uint32_t m = 0; m < 3; ++m) {
            put(table + 12 * m, 0x80104000 + 0x20 * m);
            put(table + 12 * m + 4, uint32_t(4));
            put(table + 12 * m + 8, 0x80102000 + 0x100 * m);
            for (uint32_t b = 0; b < 32; b += 4)
                put(0x80104000 + 0x20 * m + b, 0x01020304u * (m + 1) + b);
            // A flat triangle: only its bytes 12..23 name it.
            put(0x80102000 + 0x100 * m, 0x00010001u);
            for (uint32_t b = 0; b < 28; b += 4)
                put(0x80102004 + 0x100 * m + b, 0x11111111u * (b / 4));
        }
    }
    template <typename T>
    void put(uint32_t address, T value)
    {
        ASSERT_TRUE(bus.copyIn(address, &value, sizeof value));
    }
    uint64_t key(uint32_t index)
    {
        uint64_t out = 0;
        EXPECT_TRUE(courseModelKey(bus, table, index, out));
        return out;
    }
};

TEST_F(CourseModelKeyTest, TheSameBytesGiveTheSameKeyAndAnotherCoursesAnother)
{
    const uint64_t first = key(0);
    EXPECT_EQ(key(0), first);
    EXPECT_NE(key(1), first);

    Bus other;
    std::vector<uint8_t> ram(0x10000);
    ASSERT_TRUE(bus.copyOut(0x80100000, ram.data(), ram.size()));
    ASSERT_TRUE(other.copyIn(0x80100000, ram.data(), ram.size()));
    uint64_t copied = 0;
    ASSERT_TRUE(courseModelKey(other, table, 0, copied));
    EXPECT_EQ(copied, first) << "the key is the bytes', not the place's";
    ASSERT_TRUE(other.copyIn(0x80104000, "\x09", 1));
    ASSERT_TRUE(courseModelKey(other, table, 0, copied));
    EXPECT_NE(copied, first) << "another course's vertices";
}

TEST_F(CourseModelKeyTest, OnlyTheFlatTrianglesShapeBytesAreHashed)
{
    struct Case {
        const char* name;
        uint32_t offset;
        bool changes;
    };
    const Case cases[] = {
        {"its first bytes", 4, false}, {"byte 12", 4 + 12, true},      {"byte 23", 4 + 23, true},
        {"byte 24", 4 + 24, false},    {"the header's type", 0, true},
    };
    const uint64_t before = key(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t byte = 0;
        ASSERT_TRUE(bus.copyOut(0x80102100 + c.offset, &byte, 1));
        const uint8_t changed = uint8_t(byte ^ 0x02);
        ASSERT_TRUE(bus.copyIn(0x80102100 + c.offset, &changed, 1));
        EXPECT_EQ(key(1) != before, c.changes);
        ASSERT_TRUE(bus.copyIn(0x80102100 + c.offset, &byte, 1));
    }
}

TEST_F(CourseModelKeyTest, LimitsAndTheLastModelsEnd)
{
    uint64_t out = 0;
    EXPECT_FALSE(courseModelKey(bus, table, 3, out)) << "past the count";
    EXPECT_FALSE(courseModelKey(bus, 0x00100004, 0, out)) << "a table outside RAM";
    put(table + 12 + 4, uint32_t(4097));
    EXPECT_FALSE(courseModelKey(bus, table, 1, out)) << "too many vertices";
    put(table + 12 + 4, uint32_t(4));
    // The last model's packets end at the lowest vertex address, here before its own start.
    put(table + 12 * 2 + 8, 0x80104010u);
    EXPECT_FALSE(courseModelKey(bus, table, 2, out));
    put(table - 4, uint32_t(4097));
    EXPECT_FALSE(courseModelKey(bus, table, 0, out)) << "a count past 4096";
}

TEST(CourseObjectsTest, RotationsOfQuarterTurns)
{
    struct Case {
        int16_t x;
        int16_t y;
        int16_t z;
        std::array<float, 9> rotation;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {0, 1024, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {1024, 0, 0, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {0, 0, 1024, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        const std::array<float, 9> r = rotationFromAngles(c.x, c.y, c.z);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(r[i], c.rotation[i], 1e-6) << i;
    }
}

TEST(CourseObjectsTest, LightsFromTheirAnglesShiftLikeTheGame)
{
    const auto sineWord = [](int16_t sine, int16_t cosine) {
        return uint32_t(uint16_t(sine)) | uint32_t(cosine) << 16;
    };
    // Light 0 straight up; light 1 at 45 degrees of azimuth; light 2 at -45 degrees.
    const std::array<int16_t, 6> angles = {1024, 0, 0, 512, 0, -512};
    const std::array<int16_t, 3> strengths = {4096, 2048, 2047};
    const std::array<uint32_t, 6> sines = {sineWord(4096, 0),    sineWord(0, 4096), sineWord(0, 4096),
                                           sineWord(2896, 2896), sineWord(0, 4096), sineWord(2896, 2896)};
    LightMatrix matrix{};
    lightMatrixFromAngles(angles, strengths, sines, matrix);
    EXPECT_EQ(matrix[0], (std::array<int32_t, 3>{0, 4096, 0}));
    EXPECT_EQ(matrix[1], (std::array<int32_t, 3>{-1448, 0, -1448}));
    // 2047 * 2896 / 4096 is 1447.3: negated before the shift it rounds down to -1448, and
    // the negative azimuth's sine gives +1447.
    EXPECT_EQ(matrix[2], (std::array<int32_t, 3>{1447, 0, -1448}));
}

TEST(CourseObjectsTest, ALightBlockTurnsTheLightsIntoTheCamera)
{
    LightMatrix light{};
    light[0] = {4096, 0, 0};
    light[1] = {0, 2048, 0};
    light[2] = {0, 0, -4096};
    const std::array<int16_t, 9> colours = {4096, 2048, 0, 0, 4096, 0, 1024, 1024, 1024};
    const uint8_t back[3] = {128, 64, 0};
    // The camera turned a quarter about Y.
    const std::array<float, 9> camera = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    CourseLightBlock block;
    courseLightBlock(light, colours, back, camera, block);
    EXPECT_EQ(block.present, 1);
    // Light 0 along X turns to -Z, light 2 along -Z to -X; each four times its length.
    EXPECT_FLOAT_EQ(block.directions[3 * 2 + 0], -4.0f);
    EXPECT_FLOAT_EQ(block.directions[3 * 1 + 1], 2.0f);
    EXPECT_FLOAT_EQ(block.directions[3 * 0 + 2], -4.0f);
    EXPECT_FLOAT_EQ(block.directions[3 * 0 + 0], 0.0f);
    // Rows red, green, blue; column j light j.
    EXPECT_FLOAT_EQ(block.colours[0], 2.0f);
    EXPECT_FLOAT_EQ(block.colours[3], 1.0f);
    EXPECT_FLOAT_EQ(block.colours[3 * 1 + 1], 2.0f);
    EXPECT_FLOAT_EQ(block.colours[3 * 2 + 2], 0.5f);
    EXPECT_FLOAT_EQ(block.back[0], 1.0f);
    EXPECT_FLOAT_EQ(block.back[1], 0.5f);
    EXPECT_FLOAT_EQ(block.scale, 1.0f);
    EXPECT_EQ(block.op, 32);
}

TEST(CourseObjectsTest, ABodyIsPlacedInWorldUnits)
{
    GameCameraSource camera;
    camera.positionOffset[0] = 100;
    camera.positionOffset[2] = -200;
    camera.positionScale = 2;
    TitleWorld world;
    const std::vector<PaintArea> paint(2);
    CourseLightBlock light;
    light.present = 1;
    addCourseBody(camera, world, 305, 99, {1000, -40, 3000}, rotationFromAngles(0, 1024, 0), "a label", &paint, &light);
    addCourseBody(camera, world, 500, 98, {0, 0, 0}, rotationFromAngles(0, 0, 0), "another", nullptr, nullptr);
    ASSERT_EQ(world.bodies.size(), 2u);
    const WorldBody& body = world.bodies[0];
    EXPECT_EQ(body.id, 305u);
    EXPECT_EQ(body.modelKey, 99u);
    EXPECT_EQ(body.position, (std::array<double, 3>{450, -20, 1600}));
    EXPECT_EQ(body.course, 1);
    EXPECT_EQ(body.paint.size(), 2u);
    EXPECT_EQ(body.light.present, 1);
    EXPECT_EQ(body.label, "a label");
    EXPECT_TRUE(world.bodies[1].paint.empty());
    EXPECT_EQ(world.bodies[1].light.present, 0);
}

} // namespace
} // namespace qv
