#pragma once
// A model asset made here for the model pass's tests: n vertices of 48 bytes whose first
// float counts up, indices in reverse, and rows of morph deltas, with the view the pass
// reads of them; and a depth target such as the pass draws into.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/frame/camera_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace qv::test {

// A depth target the programs can read too, of `samples` a pixel.
inline D3D12Texture sampledDepth(D3D12Gpu& gpu, uint32_t width, uint32_t height, uint32_t samples = 1)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.samples = samples;
    desc.format = DXGI_FORMAT_R32_TYPELESS;
    desc.depthViewFormat = DXGI_FORMAT_D32_FLOAT;
    desc.shaderViewFormat = DXGI_FORMAT_R32_FLOAT;
    desc.depth = true;
    desc.shaderView = true;
    D3D12Texture depth;
    std::string error;
    EXPECT_TRUE(gpu.createCommittedTexture(desc, depth, &error)) << error;
    return depth;
}

// One node's matrices as a placed model lends them: seven float4 rows, the first three the
// identity's.
inline std::span<const float> oneNodeRows()
{
    // Its parameter row (the last) as the node's own: 1, 1, 1, 1.
    static const std::array<float, 28> rows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    return rows;
}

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

// A quad of two triangles two units wide and high, at view depth 4 straight ahead, opaque
// and double-sided.
struct QuadAhead {
    QuadAhead() : asset(1, 4)
    {
        const float corners[4][3] = {{-1, -1, 4}, {1, -1, 4}, {-1, 1, 4}, {1, 1, 4}};
        for (size_t i = 0; i < 4; ++i)
            std::memcpy(&asset.vertices[i * ModelAssetView::vertexBytes], corners[i], sizeof corners[i]);
        asset.indices = {0, 1, 2, 2, 1, 3};
        asset.view.indices = asset.indices;
        asset.view.materials = materials;
        asset.view.primitives = primitives;
    }
    OwnedModelAsset asset;
    const std::vector<ModelMaterialView> materials = {{false, false, true}};
    const std::vector<ModelPrimitiveView> primitives = {{0, 6, 0, -1, false, 0}};
};

// The models' camera the quad ahead is seen by: placed, a lens of 200 pixels over the
// 320 by 240 display's centre, one ground unit a unit.
inline void aimModelCamera(CameraSource& camera)
{
    camera.positioned = true;
    camera.lensH = 200;
    camera.screenOffset[0] = 160;
    camera.screenOffset[1] = 120;
    camera.groundScale = 1;
}

} // namespace qv::test
