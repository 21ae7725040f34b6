#pragma once
// The small ground's picture on the Direct3D 12 device: its colour target, the square's
// size in eight-bit RGBA, cleared to the sky's blue, and its depth cleared to none.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "world/ground/small_ground_scene.h"

#include <string>

namespace qv::test {

struct SmallGroundTargets {
    D3D12TextureDesc colourDesc;
    D3D12TextureDesc depthDesc;
    D3D12Texture colour;
    D3D12Texture depth;

    // Both made and cleared; false with the device's sentence.
    bool make(D3D12Gpu& gpu, std::string& error)
    {
        colourDesc.width = colourDesc.height = kSmallGroundSide;
        colourDesc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        colourDesc.renderTarget = true;
        colourDesc.shaderView = true;
        depthDesc.width = depthDesc.height = kSmallGroundSide;
        depthDesc.format = DXGI_FORMAT_D32_FLOAT;
        depthDesc.depth = true;
        if (!gpu.createCommittedTexture(colourDesc, colour, &error) ||
            !gpu.createCommittedTexture(depthDesc, depth, &error))
            return false;
        const float sky[4] = {0, 0, 1, 1};
        clearColourTarget(gpu, colour, sky);
        clearDepthTarget(gpu, depth, true, false, 0.0f);
        return true;
    }
};

} // namespace qv::test
