#pragma once

// The forest's tree assets as built on a worker: the meshes and instances the forest pass
// uploads, kept on the CPU side until it has.

#include <cstdint>
#include <vector>

namespace qv {

struct TreeAssets {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    std::vector<float> instances;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
};

} // namespace qv
