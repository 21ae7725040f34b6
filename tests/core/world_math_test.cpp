#include "core/world_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/camera_rig.h"

namespace qv {
namespace {

// The game's table as the console's fixed point makes it: entry i the angle, in 4096ths of
// a turn, whose tangent is i / 1024.
AtanTable consoleAtanTable()
{
    AtanTable table{};
    for (int i = 0; i <= 1024; ++i)
        table[std::size_t(i)] = int16_t(std::lround(std::atan(i / 1024.0) * 4096.0 / (2 * M_PI)));
    return table;
}

TEST(WorldMathTest, TableArctangentFollowsTheCircleOnAGrid)
{
    const AtanTable table = consoleAtanTable();
    ASSERT_TRUE(isGameAtanTable(table));
    for (int x = -2000; x <= 2000; x += 97) {
        for (int y = -2000; y <= 2000; y += 89) {
            if (x == 0)
                continue;
            double expected = std::atan2(double(y), double(x)) * 4096.0 / (2 * M_PI);
            // Both lower quadrants of the negative side are given past half a turn.
            if (x < 0 && y < 0)
                expected += 4096.0;
            EXPECT_NEAR(tableAtan2(table, x, y), expected, 1.5) << x << "," << y;
        }
    }
}

TEST(WorldMathTest, TableArctangentAtItsEdges)
{
    const AtanTable table = consoleAtanTable();
    struct Case {
        int32_t x, y, angle;
    };
    const Case cases[] = {
        {0, 0, 0},         {0, 7, 1024},       {0, -7, -1024},   {1, 1, 512},      {-1, 0, 2048},
        {5, 0, 0},         {-1, -1, 2560},     {1, -1, -512},    {-1, 1, 1536},    {1024, 1, table[1]},
        {1, 1024, 1024 - table[1]},            {1, -1024, table[1] - 1024},     {-1024, -1, 2048 + table[1]},
        {-1, -1024, 3072 - table[1]},          {-1024, 1, 2048 - table[1]},     {-1, 1024, 1024 + table[1]},
        {2000000000, -2000000000, -512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableAtan2(table, c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST(WorldMathTest, OnlyTheGamesArctangentTableIsTaken)
{
    AtanTable table = consoleAtanTable();
    table[1024] = 511;
    EXPECT_FALSE(isGameAtanTable(table)) << "the last entry is not 512";
    table = consoleAtanTable();
    table[600] = int16_t(table[599] - 1);
    EXPECT_FALSE(isGameAtanTable(table)) << "it falls";
    table = consoleAtanTable();
    table[0] = 1;
    EXPECT_FALSE(isGameAtanTable(table));
}

// The rotation Rz(c) Rx(a) Ry(b) written out element by element.
std::array<double, 9> writtenOut(double a, double b, double c)
{
    const double k = 2 * M_PI / 4096.0;
    const double ca = std::cos(a * k), sa = std::sin(a * k);
    const double cb = std::cos(b * k), sb = std::sin(b * k);
    const double cc = std::cos(c * k), sc = std::sin(c * k);
    return {cc * cb + sc * sa * sb, -sc * ca, -cc * sb + sc * sa * cb,
            sc * cb - cc * sa * sb, cc * ca,  -sc * sb - cc * sa * cb,
            ca * sb,                sa,       ca * cb};
}

TEST(WorldMathTest, AnglesToMatrixMatchesTheConsolesFixedPointOnAGrid)
{
    for (int a = -2048; a < 2048; a += 320) {
        for (int b = -2048; b < 2048; b += 290) {
            for (int c = -2048; c < 2048; c += 410) {
                const std::array<float, 9> m = anglesToMatrix(a, b, c);
                const std::array<double, 9> expected = writtenOut(a, b, c);
                for (int i = 0; i < 9; ++i)
                    EXPECT_EQ(std::lround(m[std::size_t(i)] * 4096.0), std::lround(expected[std::size_t(i)] * 4096.0))
                        << a << " " << b << " " << c << " element " << i;
            }
        }
    }
    const std::array<float, 9> quarterPitch = anglesToMatrix(1024, 0, 0);
    const float expected[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(quarterPitch[std::size_t(i)], expected[i], 1e-6f);
}

TEST(WorldMathTest, CarAnglesTurnTheEyeBehindTheCar)
{
    // With no angles the car's axes face half a turn about: an eye behind the car stays behind.
    const Vector3 eye = rotateByCarAngles(0, 0, 0, {10, -200, -600});
    EXPECT_NEAR(eye[0], -10, 1e-9);
    EXPECT_NEAR(eye[1], -200, 1e-9);
    EXPECT_NEAR(eye[2], 600, 1e-9);
    const Matrix3 axes = carAxes(0, 1024, 0);
    const Vector3 turned = applyMatrix(axes, {1, 0, 0});
    EXPECT_NEAR(turned[0], 0, 1e-9);
    EXPECT_NEAR(turned[2], -1, 1e-9);
}

TEST(WorldMathTest, QuaternionOfARotation)
{
    const std::array<float, 4> none = quatFromMatrix(rotationY(0));
    EXPECT_EQ(none, (std::array<float, 4>{0, 0, 0, 1}));
    const std::array<float, 4> half = quatFromMatrix(rotationX(M_PI));
    EXPECT_NEAR(std::fabs(half[0]), 1.0f, 1e-6f);
    const std::array<float, 4> quarter = quatFromMatrix(rotationZ(M_PI / 2));
    EXPECT_NEAR(quarter[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarter[3], std::sqrt(0.5f), 1e-6f);
}

TEST(WorldMathTest, EasingTakesTheShorterWayAboutTheCircle)
{
    struct Case {
        int32_t from, to, divisor, step;
    };
    const Case cases[] = {
        {0, 80, 8, 10}, {80, 0, 8, -10}, {4090, 10, 6, 2}, {10, 4090, 6, -2}, {0, 2048, 8, 256}, {0, 2049, 8, -255},
        {-6, 6, 6, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(easingStep(c.from, c.to, c.divisor), c.step) << c.from << "->" << c.to;
    EXPECT_DOUBLE_EQ(wrapAngle(4095), -1);
    EXPECT_DOUBLE_EQ(wrapAngle(-2048), 2048);
    EXPECT_DOUBLE_EQ(wrapAngle(2048), 2048);
    EXPECT_DOUBLE_EQ(wrapAngle(-4100.5), -4.5);
}

} // namespace
} // namespace qv
