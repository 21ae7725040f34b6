#include "world/host/body_controls.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

PackageControls lampPackage()
{
    PackageControls package;
    package.controls = {{"brake", 0.0f}, {"glow", 0.25f}};
    package.materials = {"paint", "lens"};
    package.drives = {{"lens", "emissive_strength", "brake", {0, 1}, {1, 5}},
                      {"tail", "heat", "glow", {0, 1}, {0, 2}},
                      {"lens", "shine", "brake", {0, 1}, {7, 7}},       // no such parameter: nothing
                      {"lens", "temperature", "gone", {0, 1}, {7, 7}}}; // no such control: nothing
    return package;
}

BodyMesh tailOnBody()
{
    BodyMesh model;
    model.nodes = {{"body", {}, -1, {}}, {"tail", {}, 0, {}}, {"bulb", {}, 1, {}}};
    return model;
}

TEST(BodyControlsTest, DrivesMultiplyTheirTargetsChannels)
{
    std::vector<float> nodes, materials;
    const BodyControls given = {{"brake", 0.5f}, {"horn", 1.0f}};
    EXPECT_EQ(applyControls(lampPackage(), tailOnBody(), given, nodes, materials), 1) << "the horn names none";
    ASSERT_EQ(materials.size(), 8u);
    EXPECT_EQ(materials, (std::vector<float>{1, 1, 1, 1, 3, 1, 1, 1})) << "the lens at half brake: 3";
    ASSERT_EQ(nodes.size(), 12u);
    // The glow's default 0.25 sets the heat of the tail and of the bulb below it, not the body's.
    EXPECT_EQ(nodes[2], 1.0f);
    EXPECT_EQ(nodes[4 + 2], 0.5f);
    EXPECT_EQ(nodes[8 + 2], 0.5f);
    EXPECT_EQ(nodes[8 + 3], 1.0f) << "the fourth channel stays 1";

    // Past the table's ends the end values hold.
    EXPECT_EQ(applyControls(lampPackage(), tailOnBody(), {{"brake", 9.0f}, {"glow", -1.0f}}, nodes, materials), 0);
    EXPECT_EQ(materials[4], 5.0f);
    EXPECT_EQ(nodes[4 + 2], 0.0f);

    // A package without drives leaves both lists empty.
    PackageControls plain;
    plain.controls = {{"brake", 0.0f}};
    EXPECT_EQ(applyControls(plain, tailOnBody(), given, nodes, materials), 1);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(materials.empty());
}

} // namespace
} // namespace qv
