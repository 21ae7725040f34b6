#include "world/bodies/pose_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double pi = std::numbers::pi;
const double half = std::sqrt(0.5);

void expectQuaternion(const Quaternion& q, double x, double y, double z, double w)
{
    EXPECT_NEAR(q.x, x, 1e-12);
    EXPECT_NEAR(q.y, y, 1e-12);
    EXPECT_NEAR(q.z, z, 1e-12);
    EXPECT_NEAR(q.w, w, 1e-12);
}

TEST(PoseMathsTest, QuaternionsOfRotationsByHand)
{
    struct Case {
        const char* what;
        std::array<float, 9> m;
        Quaternion q;
    };
    const Case cases[] = {
        {"identity (trace above 0)", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
        {"half turn about x (x largest)", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {1, 0, 0, 0}},
        // m[0] equals m[4], both above m[8]: the y branch, not the x one.
        {"half turn about x + y (y branch)", {0, 1, 0, 1, 0, 0, 0, 0, -1}, {half, half, 0, 0}},
        {"half turn about z (z branch)", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 1, 0}},
        {"quarter turn about z", {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, half, half}},
        {"not a number", {NAN, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectQuaternion(quatFromMatrix(c.m), c.q.x, c.q.y, c.q.z, c.q.w);
    }
}

TEST(PoseMathsTest, AQuaternionTurnsBackIntoItsMatrix)
{
    const Matrix3 m = quatToMatrix({0, 0, half, half});
    const Matrix3 quarterTurnZ = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], quarterTurnZ[i], 1e-12) << i;
}

TEST(PoseMathsTest, RotationVectorsGiveTheWholeAngleAndReturnHalfOfIt)
{
    Vector3 v;
    EXPECT_EQ(rotationVector({1, 0, 0, 0, 1, 0, 0, 0, 1}, v), 0.0);
    EXPECT_EQ(v, (Vector3{0, 0, 0}));
    EXPECT_NEAR(rotationVector({-1, 0, 0, 0, -1, 0, 0, 0, 1}, v), pi / 2, 1e-12);
    EXPECT_NEAR(v[0], 0, 1e-12);
    EXPECT_NEAR(v[1], 0, 1e-12);
    EXPECT_NEAR(v[2], pi, 1e-12);
    const double a = 30 * pi / 180;
    EXPECT_NEAR(rotationVector(rotationX(a), v), a / 2, 1e-12);
    EXPECT_NEAR(std::hypot(v[0], v[1], v[2]), a, 1e-12) << "the length is the whole angle";
}

TEST(PoseMathsTest, AlignAxisReaimsOneColumnAndKeepsARightHandedRotation)
{
    const Matrix3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(alignAxis(identity, {0, 1, 0}, 1.0, 1, 2, 0), identity) << "along column j: unchanged";
    const double a = 0.3;
    const Matrix3 m = alignAxis(identity, {0, std::cos(a), std::sin(a)}, 1.0, 1, 2, 0);
    const Matrix3 expected = rotationX(a);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-12) << i;
    const Matrix3 down = alignAxis(identity, {0, 1, 0}, -1.0, 1, 0, 2);
    EXPECT_EQ(down[4], -1.0);
    EXPECT_EQ(down[0], 1.0);
    EXPECT_EQ(down[8], 1.0) << "the third column keeps the side M's had, whatever the handedness";
}

TEST(PoseMathsTest, FitPlaneFindsATiltedPlanesLawAndRefusesALine)
{
    const double x[] = {0, 1, 0, 2};
    const double z[] = {0, 0, 1, 3};
    double y[4];
    for (int i = 0; i < 4; ++i)
        y[i] = 2 + 0.5 * x[i] - 0.25 * z[i];
    Vector3 c;
    ASSERT_TRUE(fitPlane(x, z, y, 4, c));
    EXPECT_NEAR(c[0], 2, 1e-12);
    EXPECT_NEAR(c[1], 0.5, 1e-12);
    EXPECT_NEAR(c[2], -0.25, 1e-12);
    const double lineX[] = {0, 1, 2};
    const double lineZ[] = {0, 1, 2};
    EXPECT_FALSE(fitPlane(lineX, lineZ, y, 3, c));
    EXPECT_FALSE(fitPlane(x, z, y, 2, c)) << "two points";
}

TEST(PoseMathsTest, SlerpTakesTheShorterArcAndAZeroBlendIsNoTurn)
{
    const Quaternion none = {0, 0, 0, 1};
    const Quaternion quarterZ = {0, 0, half, half};
    const Quaternion q = slerp(none, quarterZ, 0.5);
    expectQuaternion(q, 0, 0, std::sin(pi / 8), std::cos(pi / 8));
    const Quaternion flipped = slerp(none, {0, 0, -half, -half}, 0.5);
    expectQuaternion(flipped, 0, 0, std::sin(pi / 8), std::cos(pi / 8));
    expectQuaternion(slerp({0, 0, 0, 0}, {0, 0, 0, 0}, 0.5), 0, 0, 0, 1);
    expectQuaternion(slerp(quarterZ, quarterZ, 0.3), 0, 0, half, half);
}

TEST(PoseMathsTest, BlendRotationKeepsAMirrorsHandedness)
{
    std::array<float, 9> from = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    std::array<float, 9> toward = {0, -1, 0, 1, 0, 0, 0, 0, -1};
    const std::array<float, 9> m = blendAttitude(from, toward, 0.5);
    const float c = float(std::cos(pi / 4)), s = float(std::sin(pi / 4));
    const std::array<float, 9> expected = {c, -s, 0, s, c, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
}

} // namespace
} // namespace qv
