#include "render/d3d12/model/d3d12_pass_light_device.h"

#include "render/d3d12/device/d3d12_device_door.h"

namespace qv {

namespace {

constexpr uint32_t kReservoirBytes = 24;

} // namespace

PassLightDevice::PassLightDevice(D3D12Gpu& gpu, ModelFrameLights& lights, Stager stage)
    : gpu_(gpu), lights_(lights), stage_(std::move(stage))
{}

bool PassLightDevice::makeReservoirs(uint64_t bytes, std::string& reason)
{
    return gpu_.createGpuBuffer(lights_.reservoirs, bytes, kReservoirBytes, true, &reason);
}

void PassLightDevice::dropReservoirs()
{
    lights_.reservoirs.reset();
}

bool PassLightDevice::offsetsExist() const
{
    return lights_.offsets.resource != nullptr;
}

bool PassLightDevice::makeOffsets(std::string& reason)
{
    return gpu_.createGpuBuffer(lights_.offsets, uint64_t(kRtxdiOffsets) * 16, 16, false, &reason);
}

bool PassLightDevice::writeOffsets(const std::vector<float>& entries)
{
    return gpu_.updateBuffer(lights_.offsets, 0, entries.data(), entries.size() * sizeof(float));
}

bool PassLightDevice::reservoirView(uint32_t& heapIndex)
{
    const D3D12Texture* const views[1] = {&lights_.reservoirs};
    return gpu_.makeViewTable(views, 1, &heapIndex);
}

bool PassLightDevice::stageLights(const std::vector<float>& lampMap, const std::vector<float>& keptRows)
{
    return stage_(lights_.lampMap, lampMap) && stage_(lights_.keptRows, keptRows);
}

} // namespace qv
