// Whether a model's vertices can land on a self-shadow slice, from their boxes by node.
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

TEST(ShadowSliceReachTest, AModelReachesTheSliceWhereItsBoxesMayLand)
{
    const std::vector<uint8_t> twoNodes = vertices({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, {0, 0, 0}}, {0, 0, 1});
    const std::vector<uint8_t> pastTheRows = vertices({{0, 0, 0}}, {3});
    const float morphRow[4] = {1, 0, 0, 0};
    const struct {
        const char* what;
        const std::vector<uint8_t>* vertices;
        bool morphs;
        std::vector<float> moves; // one a node
        bool reaches;
    } cases[] = {
        {"both nodes in the middle", &twoNodes, false, {0, 0}, true},
        {"both moved well past the right edge", &twoNodes, false, {10, 10}, false},
        {"the first node's box over the left edge", &twoNodes, false, {-2.4f, 10}, true},
        {"the second node alone in the slice", &twoNodes, false, {10, 1}, true},
        {"a box just clear of the edge", &twoNodes, false, {2.6f, 10}, false},
        {"moved away but morphing", &twoNodes, true, {10, 10}, true},
        {"a vertex on a node the rows do not hold", &pastTheRows, false, {10}, true},
    };
    for (const auto& c : cases) {
        ModelAssetView asset;
        asset.vertices = *c.vertices;
        if (c.morphs)
            asset.streamRows = morphRow;
        const NodeBoxes boxes = vertexBoxesByNode(asset);
        EXPECT_EQ(boxes.known, !c.morphs) << c.what;
        EXPECT_EQ(reachesSlice(boxes, movedRows(c.moves), kSlice), c.reaches) << c.what;
    }
}

} // namespace
} // namespace qv
