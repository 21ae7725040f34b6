// The centre of a model part's bounds in the world, from a reference point.
#include "render/model_pass/part_bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(PartBoundsTest, TheBoundsCentreIsCarriedByItsNodesPoseThenTheModelsPlace)
{
    // Two nodes: the first moves by (1, 2, 3), the second turns x onto y (column by column).
    const std::vector<float> poses = {1, 0, 0, 0, 0,  1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1,
                                      0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const PartBounds onFirst{0, {-1, 0, 2}, {1, 2, 4}}; // centre (0, 1, 3)
    const PartBounds onSecond{1, {1, 0, 0}, {3, 0, 0}}; // centre (2, 0, 0)
    struct Case {
        const char* what;
        PartBounds bounds;
        size_t nodes;
        size_t poseFloats;
        std::array<double, 3> position;
        std::array<float, 9> basis;
        float scale;
        std::array<double, 3> reference;
        std::array<double, 3> out;
    };
    const std::array<float, 9> unit{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::array<float, 9> turnedZ{0, 1, 0, -1, 0, 0, 0, 0, 1}; // x axis along y, y along -x
    const Case cases[] = {
        {"moved by its node", onFirst, 2, 32, {0, 0, 0}, unit, 1, {0, 0, 0}, {1, 3, 6}},
        {"turned by its node", onSecond, 2, 32, {0, 0, 0}, unit, 1, {0, 0, 0}, {0, 2, 0}},
        {"then scaled and placed", onFirst, 2, 32, {100, 0, -50}, unit, 2, {90, 1, 0}, {12, 5, -38}},
        {"then turned by the basis", onSecond, 2, 32, {0, 0, 0}, turnedZ, 1, {0, 0, 0}, {-2, 0, 0}},
        {"poses missing for a node: the model's space", onFirst, 3, 32, {10, 0, 0}, unit, 1, {0, 0, 0}, {10, 1, 3}},
        {"no poses", onSecond, 2, 0, {0, 0, 0}, turnedZ, 0.5f, {0, 0, 1}, {0, 1, -1}},
        {"a node past the poses", PartBounds{5, {0, 0, 0}, {2, 2, 2}}, 2, 32, {0, 0, 0}, unit, 1, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartPose pose;
        pose.nodePoses = std::span(poses).first(c.poseFloats);
        pose.nodes = c.nodes;
        pose.position = c.position;
        pose.basis = c.basis;
        pose.scale = c.scale;
        EXPECT_EQ(boundsCentreFrom(c.bounds, pose, c.reference), c.out);
    }
}

} // namespace
} // namespace qv
