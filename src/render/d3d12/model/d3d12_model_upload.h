#pragma once
// The model pass's GPU copies of model assets: each asset's vertices, indices and morph
// rows in upload-heap buffers of their own, written once and read in place, with the raw
// and structured views the model programs read. The copies live in a map keyed by the
// asset's serial until the idle ones grow too large.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_node_levels.h"
#include "render/model_pass/model_resource_trim.h"
#include "render/model_pass/shadow_slice_reach.h"
#include "render/model_pass/texture_not_ready.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {

class D3D12Gpu;
class ModelNotes;
struct ModelAssetView;
struct ModelTextureImage;

// An upload-heap buffer the programs read in place, kept mapped.
struct D3D12KeptBuffer {
    D3D12HostBuffer host;
    uint64_t gpuAddress = 0;
    uint64_t bytes = 0; // the bytes written, before padding
};

struct D3D12ModelGpu {
    D3D12Gpu* device = nullptr;
    D3D12KeptBuffer vertexBuffer; // 48 bytes a vertex
    D3D12KeptBuffer indexBuffer;  // 32-bit indices
    D3D12KeptBuffer streamBuffer; // 16-byte morph rows; may be absent
    D3D12Texture streamView;      // structured, stride 16
    std::vector<D3D12Texture> materialTextures;
    std::vector<D3D12Texture> liveryTextures;
    std::vector<uint32_t> textureWidths;
    std::vector<uint32_t> textureHeights;
    D3D12Texture vertexView; // raw, in 32-bit words
    D3D12Texture indexView;
    std::string name;
    NodeBoxes nodeBoxes; // where its vertices lie, for the self-shadow slices it may reach
    // The pass frame that last asked for it; its buffer bytes and its texture bytes.
    ModelResourceUse use;
    // Its nodes' bottom levels, built the first time a top level takes it.
    ModelNodeLevels levels;
};

// Upload statistics: copies made and the time spent making them.
struct ModelUploadStats {
    uint64_t uploads = 0;
    double ms = 0;
};

// The textures made for the models' copies: their bytes and their count by kind.
struct ModelTextureCounts {
    uint64_t bytes = 0;
    std::array<uint64_t, 3> byKind{}; // RGBA8, BC7, BC5
};

// One prepared texture made with all its levels and its shader view, its bytes counted
// under its kind and added to `bytes`. False, counting nothing, for an unknown kind, more
// levels than its size has, a level shorter than its size needs, or a refused texture.
[[nodiscard]] bool uploadImageTexture(D3D12Gpu& gpu, const ModelTextureImage& prepared, D3D12Texture& out,
                                      ModelTextureCounts& counts, uint64_t& bytes);

// An upload buffer of the size padded to 256 bytes holding the bytes; false for no bytes
// or when the device refuses.
[[nodiscard]] bool fillUploadBuffer(D3D12Gpu& gpu, const void* data, uint64_t bytes, D3D12KeptBuffer& out);

class D3D12ModelCopies {
public:
    // The asset's copy, made on first use with its material textures and livery sheets.
    // `ahead` (uploads before the frame that needs them) leaves found copies' last use
    // alone and counts into the caller's statistics. Null when the device would not take
    // the buffers; the next call tries again.
    D3D12ModelGpu* uploadModel(D3D12Gpu& gpu, const ModelAssetView& asset, bool ahead, uint64_t frame,
                               ModelUploadStats& stats, ModelNotes& notes, ModelTextureCounts& textures);
    // Lets go of copies idle for more than 120 frames, oldest first, while the idle ones
    // hold more than 512 MiB.
    void trimModels(uint64_t frame) { trimModelResources(copies_, frame); }
    const D3D12ModelGpu* find(uint64_t serial) const;
    D3D12ModelGpu* find(uint64_t serial);
    size_t size() const { return copies_.size(); }
    // Every copy, by its asset's serial.
    const std::map<uint64_t, D3D12ModelGpu>& all() const { return copies_; }

private:
    std::map<uint64_t, D3D12ModelGpu> copies_;
};

} // namespace qv
