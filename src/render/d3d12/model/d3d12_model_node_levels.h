#pragma once
// A model copy's bottom levels: one a node, over the node's primitives, all in one buffer
// at 256-byte offsets, built once a copy. The top level then makes an instance of each
// node that has one.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_top_levels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12ModelGpu;
struct ModelAssetView;

struct ModelNodeLevels {
    ModelNodeLevels() = default;
    ModelNodeLevels(ModelNodeLevels&&) = default;
    ModelNodeLevels& operator=(ModelNodeLevels&&) = default;
    // The buffer's bytes leave the device layer's count with it.
    ~ModelNodeLevels();

    bool built = false;
    std::vector<int32_t> nodeStructure; // into structureOffsets; -1 for none
    std::vector<uint64_t> structureOffsets;
    std::vector<bool> morphed;           // a node with a primitive that has morph targets
    std::vector<int32_t> primitiveOrder; // the primitives by node, then in their order
    std::vector<int32_t> nodeStart;      // each node's first entry in primitiveOrder
    std::vector<RtModelNode> nodes;      // as the top level takes them
    D3D12Texture buffer;
    uint32_t primitives = 0;
    uint32_t morphedPrimitives = 0;
    uint32_t leftOut = 0; // for their material
    uint32_t alphaTested = 0;
    std::string failure;
};

// Where each size lands in one buffer at 256-byte offsets, and the buffer's size.
std::vector<uint64_t> packNodeLevels(const std::vector<uint64_t>& sizes, uint64_t& total);

// Builds the copy's node levels once (later calls do nothing). Masked primitives are not
// opaque while alphaTest (debug.rt_alpha) is on. A failure stays in levels.failure.
void buildModelNodeLevels(D3D12Gpu& gpu, const D3D12ModelGpu& copy, const ModelAssetView& asset, bool alphaTest,
                          ModelNodeLevels& levels);

} // namespace qv
