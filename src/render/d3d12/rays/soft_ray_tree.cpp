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

struct Box {
    std::array<float, 3> low{1e30f, 1e30f, 1e30f};
    std::array<float, 3> high{-1e30f, -1e30f, -1e30f};
    void grow(const float* p)
    {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], p[a]);
            high[a] = std::max(high[a], p[a]);
        }
    }
};

struct Node {
    Box box;
    uint32_t first = 0; // first child, or first triangle of a leaf
    uint32_t count = 0; // triangles of a leaf, 0 for an inner node
};

// Splits order[begin, end) at the median of the triangles' centres along the box's
// longest axis, children first in the node list, until a leaf holds at most leafMost.
void split(const std::vector<std::array<float, 9>>& corners, std::vector<uint32_t>& order, std::vector<Node>& nodes,
           uint32_t at, uint32_t begin, uint32_t end)
{
    Box box;
    for (uint32_t i = begin; i < end; ++i)
        for (int c = 0; c < 3; ++c)
            box.grow(&corners[order[i]][size_t(c) * 3]);
    nodes[at].box = box;
    if (end - begin <= SoftRayTree::leafMost) {
        nodes[at].first = begin;
        nodes[at].count = end - begin;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis])
            axis = a;
    const auto centre = [&](uint32_t t) {
        const std::array<float, 9>& c = corners[t];
        return c[size_t(axis)] + c[size_t(axis) + 3] + c[size_t(axis) + 6];
    };
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                     [&](uint32_t a, uint32_t b) { return centre(a) < centre(b); });
    const uint32_t child = uint32_t(nodes.size());
    nodes[at].first = child;
    nodes[at].count = 0;
    nodes.resize(nodes.size() + 2);
    split(corners, order, nodes, child, begin, middle);
    split(corners, order, nodes, child + 1, middle, end);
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
    std::vector<std::array<float, 9>> corners(triangles_.size());
    std::vector<uint32_t> order(triangles_.size());
    for (size_t i = 0; i < triangles_.size(); ++i) {
        corners[i] = triangles_[i].corners;
        order[i] = uint32_t(i);
    }
    std::vector<Node> nodes(1);
    if (!order.empty())
        split(corners, order, nodes, 0, 0, uint32_t(order.size()));
    else
        nodes[0].box = Box{{0, 0, 0}, {-1, -1, -1}}; // meets no ray

    const uint32_t firstTriangleRow = 1 + uint32_t(nodes.size()) * 2;
    std::vector<Row> rows;
    rows.reserve(firstTriangleRow + order.size() * 3);
    rows.push_back({asFloat(uint32_t(nodes.size())), asFloat(firstTriangleRow), asFloat(uint32_t(order.size())), 0});
    for (const Node& n : nodes) {
        rows.push_back({n.box.low[0], n.box.low[1], n.box.low[2], asFloat(n.first)});
        rows.push_back({n.box.high[0], n.box.high[1], n.box.high[2], asFloat(n.count)});
    }
    for (const uint32_t t : order) {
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
