#pragma once
// The boxes that stand in for built-up land in the ray-traced world: each cell of the
// land-use grid whose class has boxes gets them, placed and sized by the class's styles,
// thinned and scaled by the built-up map, stood at the class's height or on the ground, and
// appended to a triangle mesh. The world-mesh worker binds the inputs once for its walk.

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

struct LandUseClass {
    float baseHeight = 0;    // the boxes' bottom when they do not stand on the ground
    uint32_t firstStyle = 0; // index of its first style
    uint32_t boxes = 0;
    uint8_t onGround = 0; // the boxes stand on the ground
};

struct LandUseStyle {
    float offsetX = 0, offsetZ = 0; // of the box centre from the cell centre
    float halfX = 0, halfZ = 0;
    float cosine = 1, sine = 0;
    float floorBlend = 0; // 0 to 1
    float kind = 0;       // index of a building kind
    float unused[3] = {};
    float height = 0; // absolute value × the height scale; 0: from the kind's floors
};
static_assert(sizeof(LandUseStyle) == 12 * 4, "a style is twelve floats");

struct LandUseKind {
    float floorHeight = 3;
    float leastAt0 = 1, mostAt0 = 1, leastAt1 = 1, mostAt1 = 1; // floors at density 0 and 1
};

// A two-channel byte map over the world read bilinearly; 1 and 1 where it is empty or the
// point lies outside it.
struct BuiltUpMap {
    uint32_t width = 0, height = 0;
    float originX = 0, originZ = 0; // world position of texel (0, 0)'s centre
    float texel = 1;                // world units a texel
    std::vector<std::array<uint8_t, 2>> texels;

    // The first and the second channel at a world point, in 0 to 1.
    void read(float x, float z, float& first, float& second) const;
};

struct LandUseInputs {
    // The land-use grid.
    uint32_t width = 0, height = 0;
    float cellSize = 1;
    int32_t originX = 0, originZ = 0;
    std::vector<uint8_t> density; // a byte a cell, or empty
    std::vector<LandUseClass> classes;
    std::vector<LandUseStyle> styles;
    std::vector<LandUseKind> kinds;
    float heightScale = 1;
    BuiltUpMap builtUp;
    // The ground: samples per cell, width and height in samples, height = sample × scale + base.
    uint32_t samplesPerCell = 1;
    uint32_t groundWidth = 0, groundHeight = 0;
    std::vector<uint16_t> ground;
    float groundScale = 1, groundBase = 0;
};

struct LandUseMesh {
    std::vector<float> positions; // x, y, z a vertex, y down
    std::vector<uint32_t> indices;
    uint64_t thrownOut = 0; // boxes the thinning threw out
};

// Appends the boxes of cell (x, z) of the class: 8 vertices and 36 indices a box made.
void landUseBoxes(const LandUseInputs& inputs, int32_t cellX, int32_t cellZ, uint32_t classIndex, LandUseMesh& mesh);

} // namespace qv
