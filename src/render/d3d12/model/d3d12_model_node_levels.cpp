#include "render/d3d12/model/d3d12_model_node_levels.h"

#include "platform/gfx/align_up.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_upload.h"
#include "render/model_pass/model_material.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint64_t kGrain = 256;

} // namespace

ModelNodeLevels::~ModelNodeLevels()
{
    if (buffer.resource && buffer.owner)
        buffer.owner->forgetStructureBytes(buffer.byteSize);
}

std::vector<uint64_t> packNodeLevels(const std::vector<uint64_t>& sizes, uint64_t& total)
{
    std::vector<uint64_t> offsets;
    total = 0;
    for (uint64_t size : sizes) {
        offsets.push_back(total);
        total += plat::gfx::alignUp(size, kGrain);
    }
    return offsets;
}

void buildModelNodeLevels(D3D12Gpu& gpu, const D3D12ModelGpu& copy, const ModelAssetView& asset, bool alphaTest,
                          ModelNodeLevels& levels)
{
    if (levels.built)
        return;
    levels.built = true;
    uint32_t nodeCount = asset.nodes;
    if (nodeCount == 0)
        for (const ModelPrimitiveView& p : asset.primitives)
            nodeCount = std::max<uint32_t>(nodeCount, p.node >= 0 ? uint32_t(p.node) + 1 : 0);
    levels.nodeStructure.assign(nodeCount, -1);
    levels.nodeStart.assign(nodeCount, 0);
    levels.morphed.assign(nodeCount, false);
    levels.nodes.assign(nodeCount, RtModelNode{});
    levels.primitiveOrder.clear();

    const uint32_t vertexCount = uint32_t(copy.vertexBuffer.bytes / ModelAssetView::vertexBytes);
    std::vector<std::vector<RtGeometry>> geometries(nodeCount);
    std::vector<uint32_t> sized; // the nodes the device gave a size, in node order
    std::vector<uint64_t> sizes;
    for (uint32_t n = 0; n < nodeCount; ++n) {
        levels.nodeStart[n] = int32_t(levels.primitiveOrder.size());
        levels.nodes[n].firstGeometry = uint32_t(levels.primitiveOrder.size());
        std::array<float, 6> box = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < asset.primitives.size(); ++i) {
            const ModelPrimitiveView& p = asset.primitives[i];
            if (p.node != int32_t(n) || p.indexCount == 0)
                continue;
            const ModelMaterialView* material = p.material >= 0 && size_t(p.material) < asset.materials.size()
                                                    ? &asset.materials[p.material]
                                                    : nullptr;
            if (material && (material->skipRays || cutAwayWholly(asset, p.material))) {
                ++levels.leftOut;
                continue;
            }
            const bool tested = material && material->masked && alphaTest;
            levels.alphaTested += tested ? 1 : 0;
            RtGeometry g;
            g.vertexAddress = copy.vertexBuffer.gpuAddress;
            g.vertexCount = vertexCount;
            g.vertexStride = uint32_t(ModelAssetView::vertexBytes);
            g.vertexFormat = DXGI_FORMAT_R32G32B32_FLOAT;
            g.indexAddress = copy.indexBuffer.gpuAddress + uint64_t(p.firstIndex) * 4;
            g.indexCount = p.indexCount;
            g.indexFormat = DXGI_FORMAT_R32_UINT;
            g.opaque = !tested;
            geometries[n].push_back(g);
            for (size_t a = 0; a < 3; ++a) {
                box[a] = std::min(box[a], p.box[a]);
                box[a + 3] = std::max(box[a + 3], p.box[a + 3]);
            }
            levels.primitiveOrder.push_back(int32_t(i));
            ++levels.primitives;
            if (p.morphTargets > 0) {
                ++levels.morphedPrimitives;
                levels.morphed[n] = true;
            }
        }
        if (geometries[n].empty())
            continue;
        RtModelNode& node = levels.nodes[n];
        node.morphed = levels.morphed[n];
        for (size_t a = 0; a < 3; ++a) {
            node.boxCentre[a] = (box[a] + box[a + 3]) * 0.5f;
            node.halfExtent[a] = (box[a + 3] - box[a]) * 0.5f;
        }
        RtGeometryDescStorage storage;
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs = rtGeometryDescs(
            geometries[n].data(), uint32_t(geometries[n].size()), false, storage);
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO info{};
        gpu.device()->GetRaytracingAccelerationStructurePrebuildInfo(&inputs, &info);
        if (info.ResultDataMaxSizeInBytes == 0) {
            levels.failure = "the device gave a node's level no size";
            continue;
        }
        sized.push_back(n);
        sizes.push_back(info.ResultDataMaxSizeInBytes);
    }
    uint64_t total = 0;
    const std::vector<uint64_t> offsets = packNodeLevels(sizes, total);
    if (total == 0)
        return;
    std::string error;
    if (!gpu.createAccelerationBuffer(total, levels.buffer, "bottom", &error)) {
        levels.failure = error;
        return;
    }
    gpu.countStructureBytes(total);
    for (size_t k = 0; k < sized.size(); ++k) {
        const uint32_t n = sized[k];
        if (!gpu.buildInPool(geometries[n].data(), uint32_t(geometries[n].size()), levels.buffer, offsets[k], &error)) {
            levels.failure = error;
            continue;
        }
        levels.nodeStructure[n] = int32_t(levels.structureOffsets.size());
        levels.structureOffsets.push_back(offsets[k]);
        levels.nodes[n].hasLevel = true;
        levels.nodes[n].levelOffset = offsets[k];
    }
    gpu.barrierAfterBuild(levels.buffer);
}

} // namespace qv
