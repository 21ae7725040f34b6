#include "render/d3d12/rays/soft_ray_tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

using Row = std::array<float, 4>;

float asFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t asUint(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

struct Bounds {
    std::array<float, 3> low{1e30f, 1e30f, 1e30f};
    std::array<float, 3> high{-1e30f, -1e30f, -1e30f};
    void grow(const std::array<float, 6>& box)
    {
        for (size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], box[a]);
            high[a] = std::max(high[a], box[a + 3]);
        }
    }
};

void split(const std::vector<std::array<float, 6>>& boxes, const std::vector<std::array<float, 3>>& keys,
           uint32_t leafMost, SoftBoxTree& tree, uint32_t at, uint32_t begin, uint32_t end)
{
    Bounds box;
    for (uint32_t i = begin; i < end; ++i)
        box.grow(boxes[tree.order[i]]);
    tree.nodes[at].low = box.low;
    tree.nodes[at].high = box.high;
    if (end - begin <= leafMost) {
        tree.nodes[at].first = begin;
        tree.nodes[at].count = end - begin;
        return;
    }
    size_t axis = 0;
    for (size_t a = 1; a < 3; ++a)
        if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis])
            axis = a;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(tree.order.begin() + begin, tree.order.begin() + middle, tree.order.begin() + end,
                     [&](uint32_t a, uint32_t b) { return keys[a][axis] < keys[b][axis]; });
    const uint32_t child = uint32_t(tree.nodes.size());
    tree.nodes[at].first = child;
    tree.nodes[at].count = 0;
    tree.nodes.resize(tree.nodes.size() + 2);
    split(boxes, keys, leafMost, tree, child, begin, middle);
    split(boxes, keys, leafMost, tree, child + 1, middle, end);
}

bool slab(const Row& low, const Row& high, const std::array<float, 3>& o, const std::array<float, 3>& inverse,
          float reach)
{
    float near = 0.0f, far = reach;
    for (int a = 0; a < 3; ++a) {
        float t0 = (low[size_t(a)] - o[size_t(a)]) * inverse[size_t(a)];
        float t1 = (high[size_t(a)] - o[size_t(a)]) * inverse[size_t(a)];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    return near <= far;
}

} // namespace

SoftBoxTree buildSoftBoxTree(const std::vector<std::array<float, 6>>& boxes,
                             const std::vector<std::array<float, 3>>& keys, uint32_t leafMost)
{
    SoftBoxTree tree;
    tree.nodes.resize(1);
    tree.order.resize(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.order[i] = uint32_t(i);
    if (!boxes.empty())
        split(boxes, keys, std::max(leafMost, 1u), tree, 0, 0, uint32_t(boxes.size()));
    return tree;
}

void appendNodeRows(const SoftBoxTree& tree, std::vector<Row>& rows)
{
    for (const SoftBoxTree::Node& n : tree.nodes) {
        rows.push_back({n.low[0], n.low[1], n.low[2], asFloat(n.first)});
        rows.push_back({n.high[0], n.high[1], n.high[2], asFloat(n.count)});
    }
}

void SoftRayTree::addMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices, uint32_t tag,
                          uint32_t look)
{
    const size_t vertices = positions.size() / 3;
    const size_t corners = indices.empty() ? vertices : indices.size();
    for (size_t t = 0; t + 3 <= corners; t += 3) {
        Triangle triangle{{}, tag, look};
        bool inside = true;
        for (size_t c = 0; c < 3; ++c) {
            const size_t v = indices.empty() ? t + c : indices[t + c];
            if (v >= vertices) {
                inside = false;
                break;
            }
            std::memcpy(&triangle.corners[c * 3], &positions[v * 3], 12);
        }
        if (inside)
            triangles_.push_back(triangle);
    }
}

std::vector<Row> SoftRayTree::pack() const
{
    std::vector<std::array<float, 6>> boxes(triangles_.size());
    std::vector<std::array<float, 3>> keys(triangles_.size());
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const std::array<float, 9>& c = triangles_[i].corners;
        for (size_t a = 0; a < 3; ++a) {
            boxes[i][a] = std::min({c[a], c[a + 3], c[a + 6]});
            boxes[i][a + 3] = std::max({c[a], c[a + 3], c[a + 6]});
            keys[i][a] = c[a] + c[a + 3] + c[a + 6];
        }
    }
    const SoftBoxTree tree = buildSoftBoxTree(boxes, keys, leafMost);
    const uint32_t firstTriangleRow = 1 + uint32_t(tree.nodes.size()) * 2;
    std::vector<Row> rows;
    rows.reserve(firstTriangleRow + tree.order.size() * 3);
    rows.push_back(
        {asFloat(uint32_t(tree.nodes.size())), asFloat(firstTriangleRow), asFloat(uint32_t(tree.order.size())), 0});
    appendNodeRows(tree, rows);
    for (const uint32_t t : tree.order) {
        const std::array<float, 9>& c = triangles_[t].corners;
        rows.push_back({c[0], c[1], c[2], asFloat(triangles_[t].tag)});
        rows.push_back({c[3], c[4], c[5], asFloat(t)});
        rows.push_back({c[6], c[7], c[8], asFloat(triangles_[t].look)});
    }
    return rows;
}

SoftRayHit SoftRayTree::trace(const std::vector<Row>& rows, const std::array<float, 3>& o,
                              const std::array<float, 3>& d, float reach)
{
    SoftRayHit best;
    if (rows.empty())
        return best;
    const uint32_t nodeCount = asUint(rows[0][0]);
    const uint32_t firstTriangleRow = asUint(rows[0][1]);
    std::array<float, 3> inverse{};
    for (int a = 0; a < 3; ++a)
        inverse[size_t(a)] = 1.0f / (d[size_t(a)] != 0.0f ? d[size_t(a)] : 1e-30f);
    std::vector<uint32_t> stack{0};
    float nearest = reach;
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        if (n >= nodeCount || 2 + size_t(n) * 2 >= rows.size())
            continue;
        const Row& low = rows[1 + size_t(n) * 2];
        const Row& high = rows[2 + size_t(n) * 2];
        if (!slab(low, high, o, inverse, nearest))
            continue;
        const uint32_t first = asUint(low[3]);
        const uint32_t count = asUint(high[3]);
        if (count == 0) {
            stack.push_back(first + 1);
            stack.push_back(first);
            continue;
        }
        for (uint32_t i = first; i < first + count; ++i) {
            const size_t r = firstTriangleRow + size_t(i) * 3;
            if (r + 2 >= rows.size())
                break;
            const Row &a = rows[r], &b = rows[r + 1], &c = rows[r + 2];
            const std::array<float, 3> e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const std::array<float, 3> e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const std::array<float, 3> p{d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                         d[0] * e2[1] - d[1] * e2[0]};
            const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
            if (std::fabs(det) < 1e-20f)
                continue;
            const float inv = 1.0f / det;
            const std::array<float, 3> s{o[0] - a[0], o[1] - a[1], o[2] - a[2]};
            const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
            const std::array<float, 3> q{s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                                         s[0] * e1[1] - s[1] * e1[0]};
            const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
            const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
            if (u < 0.0f || v < 0.0f || u + v > 1.0f || !(t > 0.0f) || t >= nearest)
                continue;
            nearest = t;
            best = {true, t, asUint(b[3]), asUint(a[3]), asUint(c[3])};
        }
    }
    return best;
}

std::vector<std::array<float, 8>> SoftRayTree::tagBoxes(uint32_t tags) const
{
    std::vector<std::array<float, 8>> boxes(tags, std::array<float, 8>{});
    for (const Triangle& t : triangles_) {
        if (t.tag >= tags)
            continue;
        std::array<float, 8>& box = boxes[t.tag];
        if (box[3] == 0.0f) {
            std::copy_n(t.corners.begin(), 3, box.begin());
            std::copy_n(t.corners.begin(), 3, box.begin() + 4);
            box[3] = 1.0f;
        }
        for (size_t v = 0; v < 3; ++v)
            for (size_t a = 0; a < 3; ++a) {
                box[a] = std::min(box[a], t.corners[v * 3 + a]);
                box[4 + a] = std::max(box[4 + a], t.corners[v * 3 + a]);
            }
    }
    return boxes;
}

} // namespace qv
