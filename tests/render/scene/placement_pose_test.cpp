#include "render/scene/placement_pose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr double identity9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr float identityCamera[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void expectColumns(const ModelPose& pose, std::initializer_list<float> columns)
{
    int i = 0;
    for (const float v : columns) {
        EXPECT_NEAR(pose.rotation[i], v, 1e-6) << "element " << i;
        ++i;
    }
}

TEST(PlacementPoseTest, ConsolePoseThroughTheCamera)
{
    // The camera looks along world -x from (5, 0, 0): view z is world -x, view x world z.
    const float camera[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const float eye[3] = {5, 0, 0};
    const double p[3] = {0, 0, 100};
    const float origin[3] = {0, 0, 0};
    ModelPose pose;
    poseFromConsole(identity9, p, camera, eye, 2.0f, origin, ObjectAxes{}, pose);
    EXPECT_DOUBLE_EQ(pose.position[0], -95.0);
    EXPECT_DOUBLE_EQ(pose.position[2], 0.0);
    EXPECT_FLOAT_EQ(pose.scale, 2.0f);
    expectColumns(pose, {0, 0, 1, 0, 1, 0, -1, 0, 0});

    // The model's origin, 1 m along its x, sits at the object's place.
    const float shifted[3] = {1, 0, 0};
    poseFromConsole(identity9, p, identityCamera, origin, 2.0f, shifted, ObjectAxes{}, pose);
    EXPECT_DOUBLE_EQ(pose.position[0], -2.0);
    EXPECT_DOUBLE_EQ(pose.position[2], 100.0);
}

TEST(PlacementPoseTest, VerticalStretchAndAxes)
{
    const float origin[3] = {0, 0, 0};
    const double p[3] = {0, 21, 0};
    const double stretched[9] = {1, 0, 0, 0, 1.05, 0, 0, 0, 1};
    ModelPose pose;
    poseFromConsole(stretched, p, identityCamera, origin, 1.0f, origin, ObjectAxes{}, pose);
    EXPECT_DOUBLE_EQ(pose.position[1], 20.0);
    expectColumns(pose, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const double slight[9] = {1, 0, 0, 0, 1.005, 0, 0, 0, 1};
    poseFromConsole(slight, p, identityCamera, origin, 1.0f, origin, ObjectAxes{}, pose);
    EXPECT_DOUBLE_EQ(pose.position[1], 21.0);

    // Title x lies along the model's -z: the model's z column points against title x.
    ObjectAxes axes;
    axes.axis[0] = 2;
    axes.axis[2] = 0;
    axes.sign[0] = -1.0f;
    poseFromConsole(identity9, p, identityCamera, origin, 1.0f, origin, axes, pose);
    expectColumns(pose, {0, 0, 1, 0, 1, 0, -1, 0, 0});
}

TEST(PlacementPoseTest, Rotations)
{
    // A quarter turn about z, taken half way.
    const std::array<double, 9> quarter = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const std::array<double, 9> half = rotationPower(quarter, 0.5);
    const double c = std::sqrt(0.5);
    EXPECT_NEAR(half[0], c, 1e-12);
    EXPECT_NEAR(half[1], -c, 1e-12);
    EXPECT_NEAR(half[3], c, 1e-12);
    EXPECT_NEAR(half[8], 1.0, 1e-12);
    const std::array<double, 9> none = rotationPower({1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.7);
    EXPECT_EQ(none, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // a times b transposed, from columns.
    const float a[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // a quarter turn about z
    const float b[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::array<double, 9> r = relativeRotation(a, b);
    EXPECT_EQ(r, (std::array<double, 9>{0, -1, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(PlacementPoseTest, HungAtANode)
{
    ModelPose parent;
    parent.position[0] = 100.0;
    parent.scale = 2.0f;
    const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(turned, turned + 9, parent.rotation);
    // The node 3 model units along the parent's x, scaled by 2 in its own axes.
    const double node[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 0, 0, 1};
    const double offset[3] = {0, 1, 0};
    ModelPose child;
    placeAtNode(parent, node, 0.5f, offset, child);
    EXPECT_FLOAT_EQ(child.scale, 0.5f);
    expectColumns(child, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    EXPECT_DOUBLE_EQ(child.position[0], 100.0 + 0.5);
    EXPECT_DOUBLE_EQ(child.position[1], 6.0);
}

TEST(PlacementPoseTest, IdentitiesKeysAndNames)
{
    EXPECT_EQ(objectIdentity(7, 0), 0x019E377900000007ull);
    EXPECT_EQ(bodyIdentity(5), 0x0200000000000005ull);
    EXPECT_EQ(attachmentIdentity(0x019E377900000007ull, 2), 0x0379000200000007ull);
    // FNV-1a of "a" is 0xAF63DC4C8601EC8C.
    EXPECT_EQ(controlKey(3, "a"), 3ull ^ (2 * 0xAF63DC4C8601EC8Cull));

    EXPECT_STREQ(objectsModeName(1), "modern");
    EXPECT_STREQ(objectsModeName(2), "advanced");
    EXPECT_STREQ(objectsModeName(7), "console");
}

} // namespace
} // namespace qv
