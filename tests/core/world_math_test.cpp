#include "core/world_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The console's rule, stated by its symmetries: in the first octant (0 <= y <= x) the angle is
// the table's entry at 1024 y / x, the division truncating; every other direction is a
// reflection of one there - across the diagonal (1024 less the angle), across the x axis
// (the angle negated) or across the y axis (2048 less the angle) - and the lower left
// quadrant is given past half a turn, 2048 to 3072.
int32_t consoleArctangent(const AtanTable& table, int64_t x, int64_t y)
{
    if (x == 0)
        return y == 0 ? 0 : (y > 0 ? 1024 : -1024);
    const bool left = x < 0;
    const bool below = y < 0;
    const int64_t across = left ? -x : x;
    const int64_t up = below ? -y : y;
    const bool steep = up > across;
    int32_t angle = steep ? int32_t(table[size_t(1024 * across / up)]) : int32_t(table[size_t(1024 * up / across)]);
    if (steep)
        angle = 1024 - angle;
    if (left)
        angle = 2048 - angle;
    if (below)
        angle = left ? 4096 - angle : -angle;
    return angle;
}

TEST(WorldMathTest, TableArctangentIsTheConsolesRuleOnAGrid)
{
    const AtanTable table = consoleAtanTable();
    ASSERT_TRUE(isGameAtanTable(table));
    // Small sides, where the truncating division picks each entry; then long sides, with
    // the diagonals and the axes crossed on every row.
    for (int x = -40; x <= 40; ++x)
        for (int y = -40; y <= 40; ++y)
            ASSERT_EQ(tableAtan2(table, x, y), consoleArctangent(table, x, y)) << x << "," << y;
    for (int x = -30000; x <= 30000; x += 1201)
        for (int y = -30000; y <= 30000; y += 1201)
            ASSERT_EQ(tableAtan2(table, x, y), consoleArctangent(table, x, y)) << x << "," << y;
    // Ratios just below and at a whole index: 1024 y / x truncates, it does not round.
    for (const auto& [x, y] : {std::pair{1025, 1}, std::pair{2047, 2}, std::pair{2048, 2}, std::pair{3, 2},
                               std::pair{-3, 2}, std::pair{2, -3}, std::pair{-2, -3}, std::pair{-3, -2}})
        EXPECT_EQ(tableAtan2(table, x, y), consoleArctangent(table, x, y)) << x << "," << y;
}

TEST(WorldMathTest, TableArctangentAtItsEdges)
{
    const AtanTable table = consoleAtanTable();
    struct Case {
        int32_t x, y, angle;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 7, 1024},
        {0, -7, -1024},
        {1, 1, 512},
        {-1, 0, 2048},
        {5, 0, 0},
        {-1, -1, 2560},
        {1, -1, -512},
        {-1, 1, 1536},
        {1024, 1, table[1]},
        {1, 1024, 1024 - table[1]},
        {1, -1024, table[1] - 1024},
        {-1024, -1, 2048 + table[1]},
        {-1, -1024, 3072 - table[1]},
        {-1024, 1, 2048 - table[1]},
        {-1, 1024, 1024 + table[1]},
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

// The console's sine in 12-bit fixed point: 4096 is one, a turn is 4096.
int32_t consoleSine(int32_t angle)
{
    return int32_t(std::lround(std::sin(2 * M_PI * double(angle & 4095) / 4096.0) * 4096.0));
}

int32_t consoleCosine(int32_t angle)
{
    return consoleSine(angle + 1024);
}

// The game's camera rotation Rz(c) Rx(a) Ry(b) as the console makes it: sines and cosines
// from its table, each product of two 12-bit numbers shifted right by 12 as the geometry
// engine's multiply does, the product of three taken through the pitch's sine first.
std::array<int32_t, 9> consoleRotation(int32_t a, int32_t b, int32_t c)
{
    const int32_t ca = consoleCosine(a), sa = consoleSine(a);
    const int32_t cb = consoleCosine(b), sb = consoleSine(b);
    const int32_t cc = consoleCosine(c), sc = consoleSine(c);
    const auto mul = [](int32_t p, int32_t q) { return (p * q) >> 12; };
    return {mul(cc, cb) + mul(sc, mul(sa, sb)),
            -mul(sc, ca),
            -mul(cc, sb) + mul(sc, mul(sa, cb)),
            mul(sc, cb) - mul(cc, mul(sa, sb)),
            mul(cc, ca),
            -mul(sc, sb) - mul(cc, mul(sa, cb)),
            mul(ca, sb),
            sa,
            mul(ca, cb)};
}

TEST(WorldMathTest, AnglesToMatrixIsTheConsolesFixedPointRotationOnAGrid)
{
    // Each truncated product of two rounded sines errs by less than 2/4096 (a half for each
    // rounding, one for the truncation), a product of three by less than 4/4096, so every
    // element of the console's matrix lies within 6/4096 of the true rotation. The matrix
    // built from the game's angle words must land there too: well inside the 0.004 by which
    // the camera's rebuild takes the game's matrix as these angles'.
    double worst = 0;
    for (int a = -2048; a < 2048; a += 160) {
        for (int b = -2048; b < 2048; b += 145) {
            for (int c = -2048; c < 2048; c += 205) {
                const std::array<float, 9> m = anglesToMatrix(a, b, c);
                const std::array<int32_t, 9> console = consoleRotation(a, b, c);
                for (size_t i = 0; i < 9; ++i) {
                    const double difference = std::fabs(double(m[i]) * 4096.0 - console[i]);
                    worst = std::max(worst, difference);
                    ASSERT_LT(difference, 6.0) << a << " " << b << " " << c << " element " << i;
                }
            }
        }
    }
    EXPECT_LT(worst / 4096.0, 0.004);
    // Quarter turns are exact on the console and in the matrix.
    const std::array<float, 9> quarterPitch = anglesToMatrix(1024, 0, 0);
    const std::array<int32_t, 9> console = consoleRotation(1024, 0, 0);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(std::lround(quarterPitch[i] * 4096.0f), console[i]) << "element " << i;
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
        {0, 80, 8, 10},    {80, 0, 8, -10},    {4090, 10, 6, 2}, {10, 4090, 6, -2},
        {0, 2048, 8, 256}, {0, 2049, 8, -255}, {-6, 6, 6, 2},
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
