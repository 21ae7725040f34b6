#pragma once
// What the model pass keeps for each of the 127 model slots a run can draw: the node
// matrices staged for this run (with whether they were) and the resident ones, the
// global-illumination probes, and the self-shadow record the slot draws with.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/lights/d3d12_lights_door.h"
#include "render/d3d12/model/d3d12_model_outcome.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// A 4 × 4 matrix taking the world into a slot's self-shadow map, and the map's texel size.
struct ModelShadowRecord {
    std::array<float, 16> matrix{};
    float texelSize = 0.0f;
};

struct ModelSlotRecords {
    ModelSlotRecords() { shadowIndex.fill(-1); }

    std::array<D3D12Texture, kModelSlots> stagedNodes;
    std::array<bool, kModelSlots> nodesReady{};
    std::array<D3D12Texture, kModelSlots> residentNodes;
    // The frame before's node matrices, staged while the frame draws the models' motion.
    std::array<D3D12Texture, kModelSlots> previousNodes;
    std::array<bool, kModelSlots> previousReady{};
    std::array<D3D12Texture, kModelSlots> probes;
    // The global-illumination level; the probes are read above 0.
    uint32_t giLevel = 0;
    // Each slot's shadow record, an index into shadows; negative for none.
    std::array<int32_t, kModelSlots> shadowIndex{};
    std::vector<ModelShadowRecord> shadows;
};

// A second run's staged node matrices (an inset's), swapped with the slot records' for
// that run so that the world's stay staged for the passes after it.
struct StagedNodeSet {
    std::array<D3D12Texture, kModelSlots> staged;
    std::array<bool, kModelSlots> ready{};
    std::array<D3D12Texture, kModelSlots> previous;
    std::array<bool, kModelSlots> previousReady{};
};
void swapStagedNodes(ModelSlotRecords& slots, StagedNodeSet& set);

// The frame's lights for ReSTIR DI: the ring, the library it makes its context with (the
// program's own), the reservoirs and neighbour offsets, and the lamp map and kept rows
// staged each frame (t70, t69).
struct ModelFrameLights {
    FrameLightRing ring;
    RtxdiLibrary library = ownRestirLibrary();
    D3D12Texture reservoirs;
    D3D12Texture offsets;
    D3D12Texture lampMap;
    D3D12Texture keptRows;
};

// Global illumination's probe buffer (127 slices of 74 float4, made once) with the
// instances' boxes staged for it this frame, and the frames it was traced.
struct ModelGiProbes {
    D3D12Texture buffer;
    D3D12Texture boxes;
    uint64_t frames = 0;
};

} // namespace qv
