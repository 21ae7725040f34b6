#include "render/d3d12/frame/d3d12_exposure_meter.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

bool D3D12ExposureMeter::ensureExposureMeter(D3D12Gpu& gpu)
{
    if (tried)
        return made;
    tried = true;
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.renderTarget = true;
    desc.shaderView = true;
    if (!gpu.device() || !gpu.createCommittedTexture(desc, target, nullptr))
        return false;
    const D3D12_RESOURCE_DESC resource = target.resource->GetDesc();
    gpu.device()->GetCopyableFootprints(&resource, 0, 1, 0, &footprint, nullptr, nullptr, &totalBytes);
    for (D3D12HostBuffer& buffer : readbacks) {
        buffer = gpu.createReadbackBuffer(totalBytes, nullptr);
        if (!buffer.resource)
            return false;
    }
    made = true;
    return true;
}

MeterReading reduceMeterCells(const uint8_t* bytes, uint64_t offset, uint32_t rowPitch, float lowPercent,
                              float highPercent, std::vector<float>& values)
{
    values.clear();
    double shares = 0, weights = 0;
    for (uint32_t row = 0; row < D3D12ExposureMeter::height; ++row)
        for (uint32_t cell = 0; cell < D3D12ExposureMeter::width; ++cell) {
            float texel[4];
            std::memcpy(texel, bytes + offset + uint64_t(row) * rowPitch + cell * 16u, sizeof texel);
            if (!(texel[1] > 0.0f))
                continue;
            values.push_back(texel[0] / texel[1]);
            shares += texel[2];
            weights += texel[1];
        }
    MeterReading out;
    if (!(weights > 0))
        return out;
    out.weighed = true;
    const size_t n = values.size();
    const size_t lo = size_t(std::floor(double(n) * std::clamp(lowPercent, 0.0f, 100.0f) / 100.0));
    const size_t hi = size_t(std::ceil(double(n) * std::clamp(highPercent, 0.0f, 100.0f) / 100.0));
    const size_t last = std::min(n, std::max(hi, lo + 1));
    const size_t first = std::min(last - 1, lo);
    if (first != 0 || last < n)
        std::sort(values.begin(), values.end());
    double sum = 0;
    for (size_t i = first; i < last; ++i)
        sum += values[i];
    out.luminance = last > first ? float(sum / double(last - first)) : 0.0f;
    out.belowZero = float(shares / weights);
    return out;
}

int D3D12ExposureMeter::dueSlot(uint32_t frame, uint64_t signalled) const
{
    int best = -1;
    for (int i = 0; i < int(slots.size()); ++i) {
        const Slot& s = slots[size_t(i)];
        if (!s.pending || uint64_t(s.frame) + 4 > frame || s.fence > signalled)
            continue;
        if (best < 0 || s.frame < slots[size_t(best)].frame)
            best = i;
    }
    return best;
}

int D3D12ExposureMeter::slotToDraw()
{
    for (int i = 0; i < int(slots.size()); ++i)
        if (!slots[size_t(i)].pending)
            return i;
    ++ringFull;
    return -1;
}

void D3D12ExposureMeter::takeReadings(D3D12Gpu& gpu, uint32_t frame, float lowPercent, float highPercent,
                                      AtmoStage::Metering& record)
{
    for (int i = dueSlot(frame, gpu.lastSignaled()); i >= 0; i = dueSlot(frame, gpu.lastSignaled())) {
        Slot& slot = slots[size_t(i)];
        slot.pending = false;
        if (gpu.fence()->GetCompletedValue() < slot.fence) {
            ++waitsForDue;
            gpu.waitForFence(slot.fence);
        }
        D3D12HostBuffer& buffer = readbacks[size_t(i)];
        void* mapped = nullptr;
        if (!buffer.resource || FAILED(buffer.resource->Map(0, nullptr, &mapped)) || !mapped)
            continue;
        const MeterReading reading = reduceMeterCells(static_cast<const uint8_t*>(mapped), footprint.Offset,
                                                      footprint.Footprint.RowPitch, lowPercent, highPercent,
                                                      cellValues);
        const D3D12_RANGE none{0, 0};
        buffer.resource->Unmap(0, &none);
        if (reading.weighed)
            record.takeReading(slot.frame, reading.luminance, reading.belowZero);
    }
}

bool D3D12ExposureMeter::draw(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Texture& picture, const D3D12Program* vertex,
                              const D3D12Program* pixel, D3D12_GPU_VIRTUAL_ADDRESS viewConstants, uint32_t frame)
{
    if (!made || !vertex || !pixel)
        return false;
    const int slot = slotToDraw();
    if (slot < 0)
        return false;
    // The meter's source is its picture at t47; the block at b2 reads it over its whole extent.
    constexpr uint32_t kBlitBlock = 2, kViewBlock = 3, kPictureSlot = 47;
    DrawBindings saved;
    std::copy(std::begin(state.constants), std::end(state.constants), saved.constants);
    std::copy(std::begin(state.textures), std::end(state.textures), saved.textures);
    std::copy(std::begin(state.samplers), std::end(state.samplers), saved.samplers);
    D3D12Texture* targets[3] = {state.targets[0], state.targets[1], state.targets[2]};
    D3D12Texture* depth = state.depthTarget;
    const D3D12_VIEWPORT viewport = state.viewport;
    const D3D12_RECT scissor = state.scissor;

    const float whole[4] = {0, 0, 1024, 512};
    state.constants[kBlitBlock] = gpu.uploadConstants(whole, sizeof whole, 256);
    state.constants[kViewBlock] = viewConstants;
    state.textures[kPictureSlot] = &picture;
    state.texturesChanged = true;
    state.targets[0] = &target;
    state.targets[1] = state.targets[2] = nullptr;
    state.depthTarget = nullptr;
    state.targetsChanged = true;
    state.viewport = {0, 0, float(width), float(height), 0, 1};
    state.scissor = {0, 0, LONG(width), LONG(height)};
    state.stencilRef = 0;
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex->id;
    state.pixelAsked = pixel;
    state.desc.inputLayout = 0;
    if (!state.draw(3, 0))
        ++refused;

    state.setBindings(saved);
    for (size_t i = 0; i < 3; ++i)
        state.targets[i] = targets[i];
    state.depthTarget = depth;
    state.targetsChanged = true;
    state.viewport = viewport;
    state.scissor = scissor;

    gpu.copyTextureToHost(readbacks[size_t(slot)], target, footprint.Footprint.RowPitch, 0);
    slots[size_t(slot)] = {true, frame, gpu.lastSignaled() + 1};
    ++draws;
    return true;
}

} // namespace qv
