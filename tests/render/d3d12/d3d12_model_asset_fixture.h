#pragma once
// A model asset made here for the model pass's tests: n vertices of 48 bytes whose first
// float counts up, indices in reverse, and rows of morph deltas, with the view the pass
// reads of them.

#include "render/d3d12/d3d12_model_frame.h"

#include <cstring>
#include <string>
#include <vector>

namespace qv::test {

struct OwnedModelAsset {
    OwnedModelAsset(uint64_t serial, size_t vertexCount, size_t morphRows = 0)
        : vertices(vertexCount * ModelAssetView::vertexBytes), rows(morphRows * 4, 0.25f)
    {
        for (size_t i = 0; i < vertexCount; ++i) {
            const float first = float(i) + 0.5f;
            std::memcpy(&vertices[i * ModelAssetView::vertexBytes], &first, sizeof first);
            indices.push_back(uint32_t(vertexCount - 1 - i));
        }
        view.serial = serial;
        view.name = "model " + std::to_string(serial);
        view.vertices = vertices;
        view.indices = indices;
        view.streamRows = rows;
    }
    OwnedModelAsset(const OwnedModelAsset&) = delete;
    OwnedModelAsset& operator=(const OwnedModelAsset&) = delete;

    std::vector<uint8_t> vertices;
    std::vector<uint32_t> indices;
    std::vector<float> rows;
    ModelAssetView view;
};

} // namespace qv::test
