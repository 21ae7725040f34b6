#pragma once
// The radiance cache's three buffers on the device (hash entries, accumulation, resolved;
// each with an unordered view, made once), their emptying and their views in the frame's
// heap: the device's side of D3D12RadianceCache.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/d3d12_radiance_cache.h"

#include <array>

namespace qv {

class D3D12Gpu;

class RadianceCacheState : public RadianceCacheDevice {
public:
    explicit RadianceCacheState(D3D12Gpu& gpu) : gpu_(gpu) {}

    bool buffersExist() const override { return buffers_[0].resource != nullptr; }
    [[nodiscard]] bool makeBuffers(std::string& reason) override;
    void clearBuffers() override;
    [[nodiscard]] bool viewTable(uint32_t& index, bool withCounts) override;
    bool countsExist() const override { return counts_.resource && host_[0].resource && host_[1].resource; }
    [[nodiscard]] bool makeCounts(std::string& reason) override;
    void clearCounts() override;
    uint64_t copyCounts() override;
    // The ten count words the path tracer added, from the host copy (the copy's fence passed).
    [[nodiscard]] bool readCounts(std::array<uint32_t, 10>& words);
    // The hash entries in use (not zero) in the host copy; false when it cannot be read.
    [[nodiscard]] bool countEntries(uint64_t& inUse);
    // Unordered-access barriers on the three, between the cache's dispatches.
    void cacheUavBarriers();
    std::array<D3D12Texture, 3>& buffers() { return buffers_; }

private:
    D3D12Gpu& gpu_;
    std::array<D3D12Texture, 3> buffers_;
    D3D12Texture counts_;
    std::array<D3D12HostBuffer, 2> host_; // the counts, the hash entries
};

} // namespace qv
