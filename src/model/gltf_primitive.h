#pragma once

// One triangle primitive of a glTF mesh: de-indexed attribute streams as floats, a
// triangle list, its material and morph targets, and the bounds of its positions.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::json {
struct Value;
}

namespace qv::gltf {

// Displacements, three floats a vertex each (tangents without w); each list is empty or
// holds one entry per vertex.
struct MorphTarget {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> tangents;
};

struct Primitive {
    std::vector<float> positions; // 3 a vertex; fixes the vertex count
    std::vector<float> normals;   // 3 a vertex, or empty
    std::vector<float> tangents;  // 4 a vertex (w the handedness), or empty
    std::vector<float> uv0;       // 2 a vertex, or empty
    std::vector<float> uv1;
    std::vector<float> colours;    // 4 a vertex (RGBA), or empty
    std::vector<uint32_t> indices; // three a triangle, each below the vertex count
    int32_t material = -1;
    std::vector<MorphTarget> targets;
    bool tangentsMade = false;
    bool normalsMade = false;
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
};

struct DocReader;
struct Mesh;

// Reads one element of a mesh's "primitives" and appends it to the mesh. A primitive of
// points or lines is left out with a note and still gives true; false refuses the document.
[[nodiscard]] bool readPrimitive(DocReader& reader, const json::Value& value, Mesh& mesh, size_t meshIndex);

} // namespace qv::gltf
