// Where a model's vertices can land on a self-shadow slice, from their boxes by
// node, and what the slices hold after their clears.
#include "render/model_pass/shadow_slice_reach.h"

#include "render/model_pass/model_frame_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qv {
namespace {

// 48-byte vertices at the points, each on its node.
std::vector<uint8_t> vertices(const std::vector<std::array<float, 3>>& points, const std::vector<uint32_t>& nodes)
{
    std::vector<uint8_t> bytes(points.size() * ModelAssetView::vertexBytes, 0);
    for (size_t v = 0; v < points.size(); ++v) {
        std::memcpy(&bytes[v * 48], points[v].data(), 12);
        std::memcpy(&bytes[v * 48 + 44], &nodes[v], 4);
    }
    return bytes;
}

// Seven rows a node: the node moved by (x, 0, 0), the other four rows unread here.
std::vector<float> movedRows(const std::vector<float>& x)
{
    std::vector<float> rows;
    for (float along : x) {
        const float node[28] = {1, 0, 0, along, 0, 1, 0, 0, 0, 0, 1, 0};
        rows.insert(rows.end(), node, node + 28);
    }
    return rows;
}

// A slice looking down z over the square -2..2 in x and y.
constexpr std::array<float, 16> kSlice = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.25f, 0.5f, 0, 0, 0, 1};

TEST(ShadowSliceReachTest, TheReachOfABandIsTheNodesColumnsThereCutToTheSliceAndWidened)
{
    // Over the 64 texels of a side, in one band, a unit of x or y is 16 texels (the square
    // -2..2 across, y running down the rows).
    const std::vector<uint8_t> twoNodes = vertices({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, {0, 0, 0}}, {0, 0, 1});
    const std::vector<uint8_t> pastTheRows = vertices({{0, 0, 0}}, {3});
    const struct {
        const char* what;
        const std::vector<uint8_t>* vertices;
        std::vector<float> moves;
        uint32_t margin;
        std::vector<SliceRect> reach;
    } cases[] = {
        // The first node's box covers -0.5..0.5 (texels 24..40), the second the point in the middle.
        {"both nodes in the middle", &twoNodes, {0, 0}, 0, {{24, 24, 41, 41}}},
        {"widened by two texels", &twoNodes, {0, 0}, 2, {{22, 22, 43, 43}}},
        {"the first node over the left edge, the second past the right", &twoNodes, {-2.25f, 10}, 0, {{0, 24, 5, 41}}},
        {"a box just clear of the edge", &twoNodes, {2.6f, 10}, 0, {}},
        {"a box just clear of the edge, reached by its margin", &twoNodes, {2.6f, 10}, 2, {{63, 22, 64, 43}}},
        {"both well past the edge", &twoNodes, {10, 10}, 16, {}},
        {"a vertex on a node the rows do not hold", &pastTheRows, {10}, 0, {{0, 0, 64, 64}}},
    };
    for (const auto& c : cases) {
        ModelAssetView asset;
        asset.vertices = *c.vertices;
        SliceReach reach(64, 64, c.margin);
        reach.add(vertexBoxesByNode(asset), movedRows(c.moves), kSlice);
        EXPECT_EQ(reach.rects(), c.reach) << c.what;
        EXPECT_EQ(reach.empty(), c.reach.empty()) << c.what;
    }
    // Boxes morph targets may move reach the whole slice, band by band.
    ModelAssetView morphing;
    morphing.vertices = twoNodes;
    const float morphRow[4] = {1, 0, 0, 0};
    morphing.streamRows = morphRow;
    SliceReach everywhere(64, 32, 0);
    everywhere.add(vertexBoxesByNode(morphing), movedRows({10, 10}), kSlice);
    EXPECT_EQ(everywhere.rects(), (std::vector<SliceRect>{{0, 0, 64, 32}, {0, 32, 64, 64}}));
}

TEST(ShadowSliceReachTest, EachBandTakesTheColumnsTheOutlineReachesInItsRowsAlone)
{
    // A square box of side 2 turned by 45 degrees: a diamond 22.6 texels from the middle to
    // each corner, widest at row 32, in bands of 16 rows.
    const std::vector<uint8_t> square = vertices({{-1, -1, 0}, {1, 1, 0}}, {0, 0});
    const float c = 0.70710678f;
    const float turned[28] = {c, -c, 0, 0, c, c, 0, 0, 0, 0, 1, 0};
    ModelAssetView asset;
    asset.vertices = square;
    SliceReach reach(64, 16, 0);
    reach.add(vertexBoxesByNode(asset), std::span<const float>(turned, 28), kSlice);
    EXPECT_EQ(reach.rects(),
              (std::vector<SliceRect>{{25, 9, 39, 16}, {9, 16, 55, 32}, {9, 32, 55, 48}, {25, 48, 39, 55}}));
    // Another node's point on row 32 widens that row's band alone.
    const std::vector<uint8_t> point = vertices({{0, 0, 0}}, {0});
    asset.vertices = point;
    reach.add(vertexBoxesByNode(asset), movedRows({1.5f}), kSlice);
    EXPECT_EQ(reach.rects(),
              (std::vector<SliceRect>{{25, 9, 39, 16}, {9, 16, 55, 32}, {9, 32, 57, 48}, {25, 48, 39, 55}}));
}

TEST(ShadowSliceReachTest, MarksTellWhatASliceHoldsAfterWholeClearsAndClearsOfItsReach)
{
    const struct {
        const char* what;
        std::vector<std::pair<bool, bool>> draws; // reached, cleared whole
        bool wholeClearNeeded, keptServesAnywhere;
    } cases[] = {
        {"a map just made", {}, true, false},
        {"its reach alone cleared: the zeros around it stay", {{true, false}}, true, false},
        {"cleared whole and drawn", {{true, true}}, true, true},
        {"cleared whole, nothing reached", {{false, true}}, false, true},
        {"then its reach cleared and drawn: far around it still", {{false, true}, {true, false}}, true, true},
        {"cleared whole, drawn, then its reach alone: the earlier draws may lie around it",
         {{true, true}, {true, false}},
         true,
         false},
        {"drawn again after a whole clear", {{true, false}, {true, true}}, true, true},
    };
    for (const auto& c : cases) {
        ShadowSliceMarks marks;
        marks.madeAgain();
        for (const auto& [reached, whole] : c.draws)
            marks.drawn(1, reached, whole);
        EXPECT_EQ(marks.clearsBefore(1, true, false), c.wholeClearNeeded) << c.what;
        EXPECT_EQ(marks.keptServes(1, true), c.keptServesAnywhere) << c.what;
        EXPECT_TRUE(marks.clearsBefore(0, true, false)) << c.what;
        // Read around their reach alone, a slice is cleared when its draws reach it, and a
        // kept one serves whatever lies around.
        EXPECT_TRUE(marks.clearsBefore(1, false, true)) << c.what;
        EXPECT_FALSE(marks.clearsBefore(1, false, false)) << c.what;
        EXPECT_TRUE(marks.keptServes(1, false)) << c.what;
    }
}

} // namespace
} // namespace qv
