#include "render/d3d12/d3d12_exposure_meter.h"

#include "render/d3d12/d3d12_gpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

bool D3D12ExposureMeter::ensure(D3D12Gpu& gpu)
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

void recordMeterReading(AtmoStage::Metering& metering, MeterRecord& record, uint32_t frame, const MeterReading& reading)
{
    if (!std::isfinite(reading.luminance) || (record.cutSet && frame < record.cutFrame))
        return;
    auto at = metering.pending.end();
    while (at != metering.pending.begin() && uint32_t(std::prev(at)->frame) > frame)
        --at;
    AtmoStage::Metering::Reading entry;
    entry.frame = int32_t(frame);
    entry.log2Luminance = reading.luminance;
    metering.pending.insert(at, entry);
    ++record.readingsTaken;
    record.lastBelowZero = reading.belowZero;
    if (reading.belowZero > record.largestBelowZero) {
        record.largestBelowZero = reading.belowZero;
        record.largestFrame = frame;
    }
    if (reading.belowZero > 0.01f) {
        if (record.belowZero.size() < 8)
            record.belowZero.emplace_back(frame, reading.belowZero);
        else
            record.belowZeroRing[record.ringCount++ % 8] = {frame, reading.belowZero};
    }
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
                                      AtmoStage::Metering& metering, MeterRecord& record)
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
            recordMeterReading(metering, record, slot.frame, reading);
    }
}

} // namespace qv
