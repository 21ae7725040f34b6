#include "world/bodies/body_geometry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A model in metres with y up; the title's y is down and its units are centimetres.
BodyFrame centimetresDown()
{
    BodyFrame frame;
    frame.axes.sign[1] = -1.0f;
    frame.unitsPerMetre = 100.0;
    frame.origin = {0, 0.5, 0};
    return frame;
}

TEST(BodyGeometryTest, ContactsAtTheLowestVertices)
{
    BodyMesh mesh;
    // A wheel to one side: its two lowest vertices 0.5 cm apart count, one 1.5 cm up does not.
    mesh.nodes.push_back({"left", {{-1.0, 0.0, 1.0}, {-0.8, 0.005, 1.0}, {-0.9, 0.015, 3.0}, {-0.9, 0.6, 1.0}}});
    // An axle across the centre line gives a contact each side.
    mesh.nodes.push_back({"axle", {{-0.5, 0.0, -1.0}, {0.5, 0.0, -1.0}, {0.0, 0.3, -1.0}}});
    mesh.nodes.push_back({"empty", {}});
    const ContactSet set = bodyContactPoints(mesh, {"left", "axle", "nowhere", "empty"}, centimetresDown());
    ASSERT_EQ(set.contacts.size(), 3u);
    EXPECT_EQ(set.contacts[0].name, "left");
    EXPECT_NEAR(set.contacts[0].point[0], -90.0, 1e-9);
    EXPECT_NEAR(set.contacts[0].point[1], 49.75, 1e-9);
    EXPECT_NEAR(set.contacts[0].point[2], 100.0, 1e-9) << "the vertex 1.5 cm up is left out";
    EXPECT_EQ(set.contacts[1].name, "axle-");
    EXPECT_NEAR(set.contacts[1].point[0], -50.0, 1e-9);
    EXPECT_EQ(set.contacts[2].name, "axle+");
    EXPECT_NEAR(set.contacts[2].point[0], 50.0, 1e-9);
    EXPECT_EQ(set.notFound, (std::vector<std::string>{"nowhere", "empty"}));

    // Down the other way, the highest vertices touch.
    BodyFrame up = centimetresDown();
    up.downSign = -1;
    const ContactSet top = bodyContactPoints(mesh, {"left"}, up);
    ASSERT_EQ(top.contacts.size(), 1u);
    EXPECT_NEAR(top.contacts[0].point[1], -10.0, 1e-9);
}

TEST(BodyGeometryTest, TheUndersideOnAGrid)
{
    BodyMesh mesh;
    mesh.nodes.push_back({"shell",
                          {{0.05, 0.0, -1.0},
                           {0.10, 0.01, -1.0}, // the same 20 cm cell, higher: not kept
                           {0.05, 0.02, 1.0},
                           {0.50, 0.10, 0.0},
                           {0.50, 0.50, 0.0}}}); // past the 15 cm band
    const SprungPart span = nodeSpan(mesh, "shell", centimetresDown(), 0.15, 0.2);
    EXPECT_EQ(span.name, "shell");
    EXPECT_EQ(span.split, 0.0);
    ASSERT_EQ(span.underside.size(), 3u);
    EXPECT_EQ(span.underside[0], (Vector3{5.0, 50.0, -100.0}));
    EXPECT_EQ(span.underside[1], (Vector3{5.0, 48.0, 100.0}));
    EXPECT_EQ(span.underside[2], (Vector3{50.0, 40.0, 0.0}));
    EXPECT_TRUE(nodeSpan(mesh, "nowhere", centimetresDown(), 0.15, 0.2).underside.empty());
}

} // namespace
} // namespace qv
