#include "render/d3d12/model/d3d12_model_sky.h"

#include "render/d3d12/device/d3d12_device_door.h"

namespace qv {
namespace {

D3D12TextureDesc skyDesc(uint32_t width, uint32_t height, uint32_t levels, uint32_t slices, DXGI_FORMAT format)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = levels;
    desc.slices = slices;
    desc.format = format;
    desc.renderTarget = true;
    desc.shaderView = true;
    desc.cube = slices == 6;
    return desc;
}

} // namespace

ModelSkyTargets::~ModelSkyTargets()
{
    D3D12Gpu* owner = captured.owner ? captured.owner : prefiltered.owner;
    if (!owner)
        return;
    for (uint32_t& slot : capturedFaces)
        owner->giveTargetView(slot);
    for (uint32_t& slot : prefilteredFaces)
        owner->giveTargetView(slot);
}

bool makeSkyCubes(D3D12Gpu& gpu, ModelSkyTargets& sky, std::string& reason)
{
    constexpr uint32_t size = ModelSkyTargets::cubeSize;
    std::string error;
    if (!gpu.createCommittedTexture(
            skyDesc(size, size, ModelSkyTargets::capturedLevels, 6, DXGI_FORMAT_R16G16B16A16_FLOAT), sky.captured,
            &error)) {
        reason = "the captured sky's cube: " + error;
        return false;
    }
    if (!gpu.createCommittedTexture(
            skyDesc(size, size, ModelSkyTargets::prefilteredLevels, 6, DXGI_FORMAT_R16G16B16A16_FLOAT), sky.prefiltered,
            &error)) {
        reason = "the prefiltered sky's cube: " + error;
        return false;
    }
    for (uint32_t face = 0; face < 6; ++face) {
        sky.capturedFaces[face] = gpu.makeSliceTargetView(sky.captured, face, 0);
        if (sky.capturedFaces[face] == 0) {
            reason = "out of render target descriptors";
            return false;
        }
    }
    for (uint32_t level = 0; level < ModelSkyTargets::prefilteredLevels; ++level)
        for (uint32_t face = 0; face < 6; ++face) {
            uint32_t& slot = sky.prefilteredFaces[level * 6 + face];
            slot = gpu.makeSliceTargetView(sky.prefiltered, face, level);
            if (slot == 0) {
                reason = "out of render target descriptors";
                return false;
            }
        }
    if (!gpu.createCommittedTexture(skyDesc(9, 1, 1, 1, DXGI_FORMAT_R32G32B32A32_FLOAT), sky.coefficients, &error) ||
        !gpu.createCommittedTexture(skyDesc(size, size, 1, 1, DXGI_FORMAT_R16G16B16A16_FLOAT), sky.dfg, &error)) {
        reason = error;
        return false;
    }
    return true;
}

} // namespace qv
