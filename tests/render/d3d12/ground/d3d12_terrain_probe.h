#pragma once
// The device tests' look inside the Direct3D 12 ground: its standing on the device and its
// upload count, the forest cull's counts as read back and the counted frame's queries, which
// the tests set or fill to put the ground in a state no code of the renderer may write.
#include "render/d3d12/ground/d3d12_terrain.h"

namespace qv {

struct D3D12TerrainProbe {
    static auto& deviceObjectsMade(D3D12Terrain& terrain) { return terrain.deviceObjectsMade_; }
    static auto& onDevice(D3D12Terrain& terrain) { return terrain.onDevice_; }
    static auto& uploads(D3D12Terrain& terrain) { return terrain.uploads_; }
    static auto& forestCounts(D3D12Terrain& terrain) { return terrain.forestCounts; }
    static auto& forestCountsRead(D3D12Terrain& terrain) { return terrain.forestCountsRead; }
    static auto& queries(D3D12Terrain& terrain) { return terrain.queries; }
    static auto& forestCull(D3D12Terrain& terrain) { return terrain.forestCull_; }
};

} // namespace qv
