// The haze grid's two volumes made on first need and filled by the ground's compute program
// once a console frame: a frame drawn twice for one console frame fills it once, and a
// refused volume leaves the ground marching the air itself.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kGroupSide = 8;
// The record's view block (or the frame's), the frame's atmosphere block, and the
// atmosphere's tables as the frame bound them.
constexpr uint32_t kViewBlock = 0;
constexpr uint32_t kAtmosphereBlock = 3;
constexpr uint32_t kAtmosphereTables[] = {4, 5, 6, 50, 51, 52, 53};

bool makeVolume(D3D12Gpu& gpu, D3D12Texture& texture, std::string& error)
{
    D3D12TextureDesc desc;
    desc.width = D3D12HazeGrid::kWidth;
    desc.height = D3D12HazeGrid::kHeight;
    desc.volume = true;
    desc.volumeDepth = D3D12HazeGrid::kSlices;
    desc.format = DXGI_FORMAT_R16G16B16A16_FLOAT;
    desc.shaderView = true;
    desc.unordered = true;
    return gpu.createCommittedTexture(desc, texture, &error);
}

} // namespace

void D3D12Terrain::makeHazeGrid(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    D3D12HazeGrid& grid = haze_;
    if (grid.handled && grid.serial == frame.frameSerial)
        return;
    grid.handled = true;
    grid.serial = frame.frameSerial;
    grid.filled = false;
    const D3D12Program* program = programs_ ? programs_->hazeGrid : nullptr;
    if (!program || grid.refused)
        return;
    if (!grid.light.resource || !grid.transmittance.resource) {
        std::string error;
        if (!makeVolume(gpu, grid.light, error) || !makeVolume(gpu, grid.transmittance, error)) {
            grid.light.reset();
            grid.transmittance.reset();
            grid.refused = true;
            grid.reason = "the haze grid was refused: " + error;
            return;
        }
    }
    const DrawBindings saved = state.bindings();
    DrawBindings bound;
    bound.constants[kViewBlock] = frame.frameBlock ? frame.frameBlock : saved.constants[kViewBlock];
    bound.constants[kAtmosphereBlock] = saved.constants[kAtmosphereBlock];
    bound.constants[kTerrainSlot] = frame.camera;
    for (const uint32_t slot : kAtmosphereTables)
        bound.textures[slot] = saved.textures[slot];
    std::copy(std::begin(saved.samplers), std::end(saved.samplers), std::begin(bound.samplers));
    state.setBindings(bound);
    state.unordered[0] = &grid.light;
    state.unordered[1] = &grid.transmittance;
    const uint32_t groupsX = (D3D12HazeGrid::kWidth + kGroupSide - 1) / kGroupSide;
    const uint32_t groupsY = (D3D12HazeGrid::kHeight + kGroupSide - 1) / kGroupSide;
    const bool taken = state.dispatchCompute(program, groupsX, groupsY, 1);
    std::fill(std::begin(state.unordered), std::begin(state.unordered) + 4, nullptr);
    state.setBindings(saved);
    if (taken) {
        grid.filled = true;
        ++grid.fills;
    } else {
        ++grid.failures;
    }
}

} // namespace qv
