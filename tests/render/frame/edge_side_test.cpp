#include <gtest/gtest.h>

#include <vector>

#include "console/draw_cmd.h"
#include "render/frame/edge_side.h"

namespace qv {
namespace {

DrawCmd primitive(const std::vector<std::pair<int32_t, int32_t>>& corners)
{
    DrawCmd cmd;
    cmd.kind = corners.size() == 4 ? DrawCmd::quad : DrawCmd::triangle;
    cmd.vertexCount = uint8_t(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        cmd.vertices[i].x = corners[i].first;
        cmd.vertices[i].y = corners[i].second;
    }
    return cmd;
}

TEST(EdgeSideTest, SidesOfPairsAgainstTheEdgeTheyShare)
{
    struct Case {
        const char* name;
        DrawCmd reference;
        uint32_t start;
        uint32_t end;
        DrawCmd other;
        // The sign of the product of the two sides: -1 taken further, 0 or 1 dropped.
        int product;
    };
    // A square from (0,0) to (10,10) cut along its diagonal from (0,0) to (10,10).
    const DrawCmd lower = primitive({{0, 0}, {10, 0}, {10, 10}});
    const DrawCmd upper = primitive({{0, 0}, {10, 10}, {0, 10}});
    const Case cases[] = {
        {"the two halves of a square", lower, 0, 2, upper, -1},
        {"the same halves the other way round", upper, 0, 1, lower, -1},
        {"two triangles stacked on one side", lower, 0, 2, primitive({{0, 0}, {10, 10}, {9, 1}}), 1},
        {"a centre on the edge's line", lower, 0, 2, primitive({{-5, -5}, {4, 6}, {7, 5}}), 0},
        {"a quad beside a triangle", primitive({{0, 0}, {4, 0}, {4, 4}}), 1, 2,
         primitive({{4, 0}, {8, 0}, {4, 4}, {8, 4}}), -1},
    };
    for (const Case& c : cases) {
        const float dx = float(c.reference.vertices[c.end].x - c.reference.vertices[c.start].x);
        const float dy = float(c.reference.vertices[c.end].y - c.reference.vertices[c.start].y);
        const float own = edgeSideOfPrimitive(c.reference, c.start, dx, dy, c.reference);
        const float other = edgeSideOfPrimitive(c.reference, c.start, dx, dy, c.other);
        const float product = own * other;
        EXPECT_EQ(product < 0.0f ? -1 : product > 0.0f ? 1 : 0, c.product) << c.name;
    }
}

TEST(EdgeSideTest, TheValueIsTheCrossProductWithTheCentre)
{
    const DrawCmd reference = primitive({{2, 3}, {12, 3}, {2, 13}});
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
    DrawCmd triangle = primitive({{0, 4}, {3, 5}, {6, 9}});
    triangle.vertices[3].x = 1000; // a triangle's fourth stored vertex is not read
    EXPECT_EQ(primitiveCentreAxis(true, triangle), 3.0f);
    EXPECT_EQ(primitiveCentreAxis(false, triangle), 6.0f);
    EXPECT_EQ(primitiveCentreAxis(true, primitive({{0, 0}, {2, 0}, {2, 2}, {4, 2}})), 2.0f);
}

} // namespace
} // namespace qv
