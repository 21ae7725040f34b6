#pragma once
// The structure mesh's vertices kept once each, with an index for every vertex of the flat
// mesh naming its kept copy: a run of the flat mesh's vertices (a chunk's) draws as the same
// run of indices, and a corner the triangles of a quad or a strip share is shaded once.

#include <cstdint>
#include <vector>

namespace qv {

struct StructSharedMesh {
    std::vector<float> vertices;   // twelve floats a kept vertex, in the order first met
    std::vector<uint32_t> indices; // one a vertex of the flat mesh
};

// Two vertices are one when all twelve floats hold the same bits. A trailing part of a
// vertex in `flat` is left out.
[[nodiscard]] StructSharedMesh shareStructVertices(const std::vector<float>& flat);

} // namespace qv
