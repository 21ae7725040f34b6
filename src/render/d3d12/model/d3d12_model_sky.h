#pragma once
// The model pass's own sky textures: the captured sky cube (128 × 128, 8 levels) with a
// render-target view per face, the prefiltered cube (6 levels) with one per face and
// level, the sky's nine light coefficients (9 × 1) and the split-sum lighting table
// (128 × 128). Made once; their views go back to the device layer with them.

#include "render/d3d12/device/d3d12_device_door.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;

struct ModelSkyTargets {
    static constexpr uint32_t cubeSize = 128;
    static constexpr uint32_t capturedLevels = 8;
    static constexpr uint32_t prefilteredLevels = 6;

    D3D12Texture captured;
    D3D12Texture prefiltered;
    D3D12Texture coefficients;
    D3D12Texture dfg;
    std::array<uint32_t, 6> capturedFaces{};
    // Level-major: level m, face f at m × 6 + f.
    std::array<uint32_t, 6 * prefilteredLevels> prefilteredFaces{};

    ModelSkyTargets() = default;
    ModelSkyTargets(const ModelSkyTargets&) = delete;
    ModelSkyTargets& operator=(const ModelSkyTargets&) = delete;
    ~ModelSkyTargets();
};

// Makes the two cubes, their face views, the coefficients and the table. False with the
// reason: "the captured sky's cube: " or "the prefiltered sky's cube: " and the device's
// words, "out of render target descriptors", or the device's words for the other two.
[[nodiscard]] bool makeSkyCubes(D3D12Gpu& gpu, ModelSkyTargets& sky, std::string& reason);

} // namespace qv
