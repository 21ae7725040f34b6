#include "world/host/contact_shadow.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ContactShadowTest, NodeNamesGiveCells)
{
    struct Case {
        const char* name;
        int32_t cell;
    };
    const Case cases[] = {
        {"x-1 z-1", 0}, {"x0 z0", 4},  {"x1 z1", 8},  {"x1 z-1", 2},  {"x2 z0", -1},           {"x0 z0 ", -1},
        {"x0", -1},     {"", -1},      {"z0 x0", -1}, {"x0 z-2", -1}, {"x99999999999 z0", -1}, {"x0 z-99999999999", -1},
        {"x+1 z0", -1}, {"x 0 z0", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(shadowCell(c.name), c.cell) << c.name;
}

TEST(ContactShadowTest, TilesStretchedOverTheFootprint)
{
    // A car 4 m long and 1.8 m wide, its lowest point 0.1 under its origin; the insets are
    // held to 0.25 both ways.
    const std::vector<int32_t> cells = {4, 0, 8, -1};
    const std::vector<float> m = contactShadowNodes(cells, {-0.9, -0.1, -2}, {0.9, 1.3, 2});
    ASSERT_EQ(m.size(), 64u);
    const float middle[16] = {1.3f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3.5f, 0, -0.65f, -0.08f, -1.75f, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[size_t(i)], middle[i]) << i;
    // The corner before the footprint fades from 0.45 outside it to its inset edge.
    EXPECT_FLOAT_EQ(m[16 + 0], 0.7f);
    EXPECT_FLOAT_EQ(m[16 + 12], -1.35f);
    EXPECT_FLOAT_EQ(m[16 + 14], -2.45f);
    EXPECT_FLOAT_EQ(m[32 + 12], 0.65f);
    for (int i = 48; i < 64; ++i)
        EXPECT_EQ(m[size_t(i)], 0.0f) << "a node without a cell stays collapsed";

    // 0.4 m wide: the inset across it is 0.18.
    const std::vector<float> narrow = contactShadowNodes({4}, {-0.2, 0, -2}, {0.2, 0, 2});
    EXPECT_FLOAT_EQ(narrow[12], -0.2f + 0.18f);

    BodyMesh empty;
    empty.nodes.push_back({"bare", {}});
    Vector3 lowest, highest;
    EXPECT_FALSE(meshFootprint(empty, lowest, highest)) << "no vertex: no footprint";
}

} // namespace
} // namespace qv
