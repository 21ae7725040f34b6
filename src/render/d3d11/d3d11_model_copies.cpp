// The models' GPU copies: each asset's vertices and indices in immutable buffers with its
// primitives, made on the asset's first need and kept under its identity until it has been
// left unused long enough and the unused copies hold too much.
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/d3d11_model_pass.h"
#include "render/d3d12/d3d12_model_frame.h"

namespace qv {

using namespace plat::gfx;

namespace {

// An immutable buffer holding the bytes; false when the device refuses it.
bool immutableBuffer(D3d11Device& device, uint32_t bind, const void* bytes, size_t length, Ref<D3d11Buffer>& out)
{
    const D3d11BufferDesc desc{uint32_t(length), D3d11Usage::Immutable, bind, 0, 0, 0};
    const D3d11InitialData initial{bytes, 0, 0};
    return !failed(device.createBuffer(desc, &initial, out));
}

} // namespace

const D3D11ModelCopy* D3D11ModelPass::gpuCopy(const ModelAssetView& asset)
{
    if (const auto found = modelCopies.find(asset.serial); found != modelCopies.end()) {
        found->second.use.lastUse = frameCounter;
        return &found->second.copy;
    }
    // A buffer's size is a 32-bit count; a mesh past it is not a mesh this pass draws.
    const size_t vertexCount = asset.vertices.size() / ModelAssetView::vertexBytes;
    if (!device || vertexCount == 0 || asset.indices.empty() || asset.vertices.size() > UINT32_MAX ||
        asset.indices.size_bytes() > UINT32_MAX)
        return nullptr;
    CopyEntry entry;
    if (!immutableBuffer(*device, kBindVertexBuffer, asset.vertices.data(), vertexCount * ModelAssetView::vertexBytes,
                         entry.copy.vertices) ||
        !immutableBuffer(*device, kBindIndexBuffer, asset.indices.data(), asset.indices.size_bytes(),
                         entry.copy.indices)) {
        noteOnce("the device would not give a model its buffers");
        return nullptr;
    }
    for (const ModelPrimitiveView& view : asset.primitives) {
        // A run past the asset's indices is left out rather than read past its buffer.
        if (uint64_t(view.firstIndex) + view.indexCount > asset.indices.size())
            continue;
        D3D11ModelCopy::Primitive& primitive = entry.copy.primitives.emplace_back();
        primitive.firstIndex = view.firstIndex;
        primitive.indexCount = view.indexCount;
        primitive.material = view.material;
        primitive.level = view.level;
        if (view.material >= 0 && size_t(view.material) < asset.materials.size()) {
            const ModelMaterialView& material = asset.materials[size_t(view.material)];
            primitive.transparent = material.glass;
            primitive.cutOut = material.masked;
            primitive.readsBehind = material.glass && material.readsBehind;
        }
    }
    entry.use.lastUse = frameCounter;
    entry.use.firstBytes = vertexCount * ModelAssetView::vertexBytes;
    entry.use.secondBytes = asset.indices.size_bytes();
    return &modelCopies.emplace(asset.serial, std::move(entry)).first->second.copy;
}

void D3D11ModelPass::trimModelCopies()
{
    trimModelResources(modelCopies, frameCounter);
}

} // namespace qv
