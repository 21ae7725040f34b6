#pragma once

// One full tree model's triangles in a box hierarchy, for the rays of the lighting bake: wood
// stops light, a leaf lets through what its picture's coverage leaves.

#include "world/trees/tree_vector.h"

#include <cstdint>
#include <vector>

namespace qv {

struct TreeAssets;

class TreeRayMesh {
public:
    struct Triangle {
        TreeVec corner;       // the first corner
        TreeVec edge1, edge2; // to the second and the third
        TreeVec low, high;    // its box
        TreeVec centroid;
        bool leaf = false;
        // Which of its edges a ray exactly on it counts: bit 0 the edge from the third corner
        // to the first, bit 1 from the first to the second, bit 2 from the second to the
        // third; an edge two triangles share is owned by one of them.
        uint8_t edges = 0;
        float u[3] = {}, v[3] = {};
    };
    struct Node {
        TreeVec low, high;
        uint32_t first = 0, count = 0; // count 0 for an inner node
        uint32_t left = 0, right = 0;
    };

    // The model's level-0 triangles with corners at (R x, y - 0.5, R z), R its species' crown
    // radius; triangles with no area are left out.
    void build(const TreeAssets& assets, uint32_t model, const std::vector<uint32_t>& branches, uint32_t side);
    // The share of light that gets through along the ray, over 0.006 <= t <= 1.8.
    float transmittance(TreeVec origin, TreeVec direction) const;
    // The light one triangle lets through: 1 for a miss, 0 for wood.
    float hitTriangle(const Triangle& triangle, TreeVec origin, TreeVec direction) const;

    const std::vector<Triangle>& triangles() const { return triangles_; }
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<Node>& nodes() const { return nodes_; }

private:
    uint32_t makeNode(uint32_t first, uint32_t count);

    std::vector<Triangle> triangles_;
    std::vector<uint32_t> order_;
    std::vector<Node> nodes_;
    const std::vector<uint32_t>* branches_ = nullptr;
    uint32_t side_ = 0;
};

} // namespace qv
