#pragma once
// A model asset of one square facing the camera, x and y in -0.5..0.5 at distance 3 along
// -z, its normal towards the camera, on node 0, in one material of a red four times its
// green: the model the model pass tests place.

#include "render/model_pass/model_frame_views.h"

#include <cstring>
#include <vector>

namespace qv::test {

struct SquareModelAsset {
    SquareModelAsset()
    {
        const float corners[4][3] = {{0.5f, -0.5f, -3}, {-0.5f, -0.5f, -3}, {0.5f, 0.5f, -3}, {-0.5f, 0.5f, -3}};
        const int16_t towardCamera[2] = {0, 0}; // (0, 0, 1) in octahedral form
        for (size_t v = 0; v < 4; ++v) {
            uint8_t* vertex = &vertices[v * ModelAssetView::vertexBytes];
            std::memcpy(vertex, corners[v], 12);
            std::memcpy(vertex + 12, towardCamera, 4);
            const uint32_t white = 0xFFFFFFFFu;
            std::memcpy(vertex + 36, &white, 4);
        }
        asset.serial = 7;
        asset.name = "square";
        asset.vertices = vertices;
        asset.indices = indices;
        primitive.indexCount = 6;
        primitive.material = 0;
        primitive.box = {-0.5f, -0.5f, -3, 0.5f, 0.5f, -3};
        asset.primitives = std::span(&primitive, 1);
        material.factors = {0.8f, 0.2f, 0.2f, 1};
        asset.materials = std::span(&material, 1);
    }
    SquareModelAsset(const SquareModelAsset&) = delete;
    SquareModelAsset& operator=(const SquareModelAsset&) = delete;

    std::vector<uint8_t> vertices = std::vector<uint8_t>(4 * ModelAssetView::vertexBytes, 0);
    const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
    ModelAssetView asset;
    ModelPrimitiveView primitive;
    ModelMaterialView material;
};

} // namespace qv::test
