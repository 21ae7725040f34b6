#include "world/trees/tree_ray_mesh.h"

#include "world/trees/tree_assets.h"
#include "world/trees/tree_sample.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kNear = 0.006f;
constexpr float kFar = 1.8f;

float axisOf(TreeVec v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

TreeVec least(TreeVec a, TreeVec b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

TreeVec most(TreeVec a, TreeVec b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Whether the box meets the ray's stretch; an axis the ray runs square to needs the origin
// inside that slab.
bool meets(const TreeRayMesh::Node& node, TreeVec origin, TreeVec direction)
{
    float from = kNear, to = kFar;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = axisOf(origin, axis), d = axisOf(direction, axis);
        const float lo = axisOf(node.low, axis), hi = axisOf(node.high, axis);
        if (std::abs(d) < 1e-8f) {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        float t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
        if (from > to)
            return false;
    }
    return true;
}

} // namespace

void TreeRayMesh::build(const TreeAssets& assets, uint32_t model, const std::vector<uint32_t>& branches, uint32_t side)
{
    triangles_.clear();
    order_.clear();
    nodes_.clear();
    branches_ = &branches;
    side_ = side;
    const uint32_t perModel = assets.modelVertices[0];
    if (model >= kTreeModels || perModel == 0)
        return;
    const TreeVertex* v = &assets.vertices[assets.baseVertex[0] + model * perModel];
    const float radius = kTreeSpecies[model % 3].crownRadius;
    const auto at = [v, radius](uint32_t i) {
        return TreeVec{radius * v[i].position[0], v[i].position[1] - 0.5f, radius * v[i].position[2]};
    };
    const std::vector<uint16_t>& indices = assets.levelIndices[0];
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (i[0] >= perModel || i[1] >= perModel || i[2] >= perModel)
            continue;
        Triangle tri;
        const TreeVec p0 = at(i[0]), p1 = at(i[1]), p2 = at(i[2]);
        tri.corner = p0;
        tri.edge1 = p1 - p0;
        tri.edge2 = p2 - p0;
        const TreeVec normal = cross(tri.edge1, tri.edge2);
        if (dot(normal, normal) < 1e-14f)
            continue;
        tri.low = least(least(p0, p1), p2);
        tri.high = most(most(p0, p1), p2);
        tri.centroid = (p0 + p1 + p2) * (1.0f / 3.0f);
        tri.leaf = v[i[0]].leaf > 0.5f;
        tri.edges = uint8_t((i[2] < i[0] ? 1 : 0) | (i[0] < i[1] ? 2 : 0) | (i[1] < i[2] ? 4 : 0));
        for (int k = 0; k < 3; ++k) {
            tri.u[k] = v[i[k]].uv[0];
            tri.v[k] = v[i[k]].uv[1];
        }
        triangles_.push_back(tri);
    }
    order_.resize(triangles_.size());
    for (uint32_t k = 0; k < order_.size(); ++k)
        order_[k] = k;
    if (!triangles_.empty())
        makeNode(0, uint32_t(triangles_.size()));
}

uint32_t TreeRayMesh::makeNode(uint32_t first, uint32_t count)
{
    const uint32_t index = uint32_t(nodes_.size());
    nodes_.emplace_back();
    Node node;
    node.low = triangles_[order_[first]].low;
    node.high = triangles_[order_[first]].high;
    for (uint32_t k = first; k < first + count; ++k) {
        node.low = least(node.low, triangles_[order_[k]].low);
        node.high = most(node.high, triangles_[order_[k]].high);
    }
    node.first = first;
    if (count <= 8) {
        node.count = count;
        nodes_[index] = node;
        return index;
    }
    const TreeVec extent = node.high - node.low;
    int axis = 0;
    if (extent.y > extent.x)
        axis = 1;
    if (extent.z > extent.x && extent.z > extent.y)
        axis = 2;
    const uint32_t half = count / 2;
    std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                     [this, axis](uint32_t a, uint32_t b) {
                         return axisOf(triangles_[a].centroid, axis) < axisOf(triangles_[b].centroid, axis);
                     });
    node.count = 0;
    node.left = makeNode(first, half);
    node.right = makeNode(first + half, count - half);
    nodes_[index] = node;
    return index;
}

float TreeRayMesh::hitTriangle(const Triangle& tri, TreeVec origin, TreeVec direction) const
{
    const TreeVec p = cross(direction, tri.edge2);
    const float det = dot(tri.edge1, p);
    if (std::abs(det) < 1e-9f)
        return 1;
    const float inverse = 1.0f / det;
    const TreeVec s = origin - tri.corner;
    const float a = dot(s, p) * inverse;
    const TreeVec q = cross(s, tri.edge1);
    const float b = dot(direction, q) * inverse;
    const float t = dot(tri.edge2, q) * inverse;
    if (a < 0 || b < 0 || a + b > 1 || t < kNear || t > kFar)
        return 1;
    // A ray exactly on an edge two triangles share goes through one of them only.
    if ((a == 0 && !(tri.edges & 1)) || (b == 0 && !(tri.edges & 2)) || (a + b == 1 && !(tri.edges & 4)))
        return 1;
    if (!tri.leaf)
        return 0;
    const float w0 = 1 - a - b;
    const float u = w0 * tri.u[0] + a * tri.u[1] + b * tri.u[2];
    const float v = w0 * tri.v[0] + a * tri.v[1] + b * tri.v[2];
    const float alpha = branches_ ? sampleBranches(*branches_, side_, u, v).alpha : 1.0f;
    return 1 - 0.78f * std::clamp((alpha - 0.24f) / 0.4f, 0.0f, 1.0f);
}

float TreeRayMesh::transmittance(TreeVec origin, TreeVec direction) const
{
    if (nodes_.empty())
        return 1;
    float light = 1;
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!meets(node, origin, direction))
            continue;
        if (node.count == 0) {
            // The hierarchy halves its triangles at each level, so 64 entries are never reached.
            stack[top++] = node.right;
            stack[top++] = node.left;
            continue;
        }
        for (uint32_t k = node.first; k < node.first + node.count; ++k) {
            light *= hitTriangle(triangles_[order_[k]], origin, direction);
            if (light < 0.008f)
                return 0;
        }
    }
    return light;
}

} // namespace qv
