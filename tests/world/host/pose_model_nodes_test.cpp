#include "world/host/pose_model_nodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

std::array<double, 16> moved(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A body, a wheel 1 along x under it, and a hub 1 along z under the wheel.
BodyMesh wheelOnBody()
{
    BodyMesh model;
    model.nodes = {{"body", {}, -1, moved(0, 0, 0)}, {"wheel", {}, 0, moved(1, 0, 0)}, {"hub", {}, 1, moved(0, 0, 1)}};
    return model;
}

// A quarter turn about y.
const std::array<float, 4> quarterY = {0, float(std::sqrt(0.5)), 0, float(std::sqrt(0.5))};

Vector3 originOf(const std::vector<float>& drawn, size_t node)
{
    return {drawn[16 * node + 12], drawn[16 * node + 13], drawn[16 * node + 14]};
}

void expectNear(const Vector3& a, const Vector3& b)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(PoseModelNodesTest, APartTurnsWithWhatHangsBelowIt)
{
    std::vector<float> drawn;
    const std::vector<BodyPart> poses = {{"wheel", {0, 0, 0, 1}, {}, {5, 0, 0}},
                                         {"wheel", quarterY, {1, 0, 0}, {}}, // the later one holds
                                         {"boot", quarterY, {}, {}}};
    EXPECT_EQ(poseModelNodes(wheelOnBody(), poses, ModelAxes{}, 1.0, drawn), 1) << "the boot names no node";
    ASSERT_EQ(drawn.size(), 48u);
    expectNear(originOf(drawn, 0), {0, 0, 0});
    // The wheel turns about its own pivot, and the hub swings with it.
    expectNear(originOf(drawn, 1), {1, 0, 0});
    expectNear(originOf(drawn, 2), {2, 0, 0});

    // Two units a metre: the pivot is half a metre along x; no units: the turn is about the
    // model's origin and nothing moves.
    EXPECT_EQ(poseModelNodes(wheelOnBody(), {{"wheel", quarterY, {1, 0, 0}, {4, 0, 0}}}, ModelAxes{}, 2.0, drawn), 0);
    expectNear(originOf(drawn, 1), {2.5, 0, -0.5});
    EXPECT_EQ(poseModelNodes(wheelOnBody(), {{"wheel", quarterY, {1, 0, 0}, {4, 0, 0}}}, ModelAxes{}, 0.0, drawn), 0);
    expectNear(originOf(drawn, 1), {0, 0, -1});

    // The title's x lies along the model's z: a move along the title's x moves the model's z.
    ModelAxes swapped;
    swapped.axis[0] = 2;
    swapped.axis[2] = 0;
    EXPECT_EQ(poseModelNodes(wheelOnBody(), {{"body", {0, 0, 0, 1}, {}, {3, 0, 0}}}, swapped, 1.0, drawn), 0);
    expectNear(originOf(drawn, 2), {1, 0, 4});
}

TEST(PoseModelNodesTest, NothingToPose)
{
    std::vector<float> drawn = {1, 2};
    EXPECT_EQ(poseModelNodes(wheelOnBody(), {}, ModelAxes{}, 1.0, drawn), 0);
    EXPECT_TRUE(drawn.empty()) << "no poses: no drawn matrices";
    EXPECT_EQ(
        poseModelNodes(BodyMesh{}, {{"a", {0, 0, 0, 1}, {}, {}}, {"b", {0, 0, 0, 1}, {}, {}}}, ModelAxes{}, 1.0, drawn),
        2);
    // Nodes that are each other's parents are posed as roots, not walked for ever.
    BodyMesh loop = wheelOnBody();
    loop.nodes[0].parent = 2;
    EXPECT_EQ(poseModelNodes(loop, {{"wheel", quarterY, {}, {}}}, ModelAxes{}, 1.0, drawn), 0);
    EXPECT_EQ(drawn.size(), 48u);
}

} // namespace
} // namespace qv
