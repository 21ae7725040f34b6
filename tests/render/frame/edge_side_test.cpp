#include <gtest/gtest.h>

#include <vector>

#include "render/frame/edge_side.h"
#include "render/frame/frame_passes.h"

namespace qv {
namespace {

EdgeRecord primitive(const std::vector<std::pair<int16_t, int16_t>>& corners)
{
    EdgeRecord record;
    record.corners = uint8_t(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        record.x[i] = corners[i].first;
        record.y[i] = corners[i].second;
    }
    return record;
}

TEST(EdgeSideTest, SidesOfPairsAgainstTheEdgeTheyShare)
{
    struct Case {
        const char* name;
        EdgeRecord reference;
        uint32_t start;
        uint32_t end;
        EdgeRecord other;
        // The sign of the product of the two sides: -1 taken further, 0 or 1 dropped.
        int product;
    };
    // A square from (0,0) to (10,10) cut along its diagonal from (0,0) to (10,10).
    const EdgeRecord lower = primitive({{0, 0}, {10, 0}, {10, 10}});
    const EdgeRecord upper = primitive({{0, 0}, {10, 10}, {0, 10}});
    const Case cases[] = {
        {"the two halves of a square", lower, 0, 2, upper, -1},
        {"the same halves the other way round", upper, 0, 1, lower, -1},
        {"two triangles stacked on one side", lower, 0, 2, primitive({{0, 0}, {10, 10}, {9, 1}}), 1},
        {"a centre on the edge's line", lower, 0, 2, primitive({{-5, -5}, {4, 6}, {7, 5}}), 0},
        {"a quad beside a triangle", primitive({{0, 0}, {4, 0}, {4, 4}}), 1, 2,
         primitive({{4, 0}, {8, 0}, {4, 4}, {8, 4}}), -1},
    };
    for (const Case& c : cases) {
        const float dx = float(c.reference.x[c.end] - c.reference.x[c.start]);
        const float dy = float(c.reference.y[c.end] - c.reference.y[c.start]);
        const float own = edgeSideOfPrimitive(c.reference, c.start, dx, dy, c.reference);
        const float other = edgeSideOfPrimitive(c.reference, c.start, dx, dy, c.other);
        const float product = own * other;
        EXPECT_EQ(product < 0.0f ? -1 : product > 0.0f ? 1 : 0, c.product) << c.name;
    }
}

TEST(EdgeSideTest, TheValueIsTheCrossProductWithTheCentre)
{
    const EdgeRecord reference = primitive({{2, 3}, {12, 3}, {2, 13}});
    // Centre (4, 6): offset (2, 3) from vertex 0; edge (10, 0): 3 * 10 - 2 * 0.
    EXPECT_FLOAT_EQ(edgeSideOfPrimitive(reference, 0, 10.0f, 0.0f, primitive({{3, 5}, {5, 5}, {4, 8}})), 30.0f);
    // A quad's centre is the mean of its four corners: (1.5, 1.5), offset (-0.5, -1.5).
    EXPECT_FLOAT_EQ(edgeSideOfPrimitive(reference, 0, 0.0f, 10.0f, primitive({{0, 0}, {3, 0}, {0, 3}, {3, 3}})),
                    -(1.5f - 2.0f) * 10.0f);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST(EdgeSideTest, ThePrimitivesCentreIsTheMeanOfItsOwnVertices)
{
    EdgeRecord triangle = primitive({{0, 4}, {3, 5}, {6, 9}});
    triangle.x[3] = 1000; // a triangle's fourth stored vertex is not read
    EXPECT_EQ(primitiveCentreAxis(true, triangle), 3.0f);
    EXPECT_EQ(primitiveCentreAxis(false, triangle), 6.0f);
    EXPECT_EQ(primitiveCentreAxis(true, primitive({{0, 0}, {2, 0}, {2, 2}, {4, 2}})), 2.0f);
}

} // namespace
} // namespace qv
