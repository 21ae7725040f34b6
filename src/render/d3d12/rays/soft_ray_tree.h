#pragma once
// The triangles the ray programs trace, packed as one bounding-volume tree in a list of
// float4 rows, for a device whose rays the programs walk themselves ("traced in
// software"): row 0 holds the node count, the first triangle row and the triangle count;
// each node takes two rows (low corner and its first child or triangle, high corner and
// its triangle count, 0 for an inner node whose children are the next two nodes from its
// first); each triangle three rows (its corners; w: its tag, its number, its look).

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// A bounding-volume tree over items given by their boxes (low x, y, z, high x, y, z) and the
// keys they are sorted by along an axis: split at the median key along the box's longest
// axis until a leaf holds at most `leafMost`, each inner node's two children one after the
// other in the node list; `order` lists the items as the leaves name them (a leaf's items
// from `first`, `count` of them; 0 for an inner node, whose children start at `first`).
struct SoftBoxTree {
    struct Node {
        std::array<float, 3> low{0, 0, 0};
        std::array<float, 3> high{-1, -1, -1}; // an empty tree's root meets no ray
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::vector<Node> nodes;
    std::vector<uint32_t> order;
};
SoftBoxTree buildSoftBoxTree(const std::vector<std::array<float, 6>>& boxes,
                             const std::vector<std::array<float, 3>>& keys, uint32_t leafMost);

// The node rows of a tree as the programs read them: low corner and `first`, high corner and
// `count`, two rows a node, appended to `rows`.
void appendNodeRows(const SoftBoxTree& tree, std::vector<std::array<float, 4>>& rows);

struct SoftRayHit {
    bool hit = false;
    float distance = 0.0f;
    uint32_t triangle = 0;
    uint32_t tag = 0;
    uint32_t look = 0;
};

class SoftRayTree {
public:
    static constexpr uint32_t leafMost = 4;      // triangles a leaf holds at most
    static constexpr uint32_t noModelTag = 127u; // the tag of what is no placed model's

    // positions: three floats a vertex; indices: three a triangle, none for a list of
    // positions; every triangle of the mesh carries the tag and the look (albedo red, green,
    // blue and roughness, eight bits each from the low byte). Degenerate triangles are kept
    // (a ray never meets them); triangles naming a vertex past the positions are left out.
    void addMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices, uint32_t tag,
                 uint32_t look = 0xFFFFFFFFu);
    // The tree over every triangle added, as the programs read it.
    std::vector<std::array<float, 4>> pack() const;

    uint32_t triangleCount() const { return uint32_t(triangles_.size()); }
    // The box of each tag below tags over its triangles: the low corner and 1, the high
    // corner and 0; a tag no triangle carries gives zeros.
    std::vector<std::array<float, 8>> tagBoxes(uint32_t tags) const;
    // The host's walk of a packed tree: the nearest triangle within (0, reach) along the
    // ray, both faces counted. It is the programs' walk (rtTrace), for checking them.
    static SoftRayHit trace(const std::vector<std::array<float, 4>>& rows, const std::array<float, 3>& origin,
                            const std::array<float, 3>& direction, float reach);

private:
    struct Triangle {
        std::array<float, 9> corners;
        uint32_t tag;
        uint32_t look;
    };
    std::vector<Triangle> triangles_;
};

} // namespace qv
