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
