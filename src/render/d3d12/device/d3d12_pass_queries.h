#pragma once
// The queries the ground's counted passes record: pipeline statistics, occlusion counts and
// timestamps, each in a heap of its own with a readback buffer beside it. Made on the first
// frame they are asked for; a device that refuses them switches them off until asked again.

#include "render/d3d12/device/d3d12_texture.h"

#include <cstdint>
#include <string>

namespace qv {

class D3D12Gpu;

struct D3D12PassQueries {
    static constexpr uint32_t statisticsCount = 48;
    static constexpr uint32_t occlusionCount = 16432;
    static constexpr uint32_t timestampCount = 96;

    bool asked = false;
    bool ready = false; // this frame's passes may record
    bool switchedOff = false;
    D3D12Held<ID3D12QueryHeap> statistics;
    D3D12Held<ID3D12QueryHeap> occlusion;
    D3D12Held<ID3D12QueryHeap> timestamps;
    D3D12HostBuffer statisticsBack;
    D3D12HostBuffer occlusionBack;
    D3D12HostBuffer timestampsBack;
    uint64_t frequency = 0; // the queue's timestamp ticks a second; 0 when it would not say
    uint32_t statisticsUsed = 0;
    uint32_t occlusionUsed = 0;
    uint32_t timestampsUsed = 0;
    uint64_t frame = 0;
    std::string failure; // the last failure's text, with its line end

    // Called by the ground's passes as each frame begins: readies the queries when asked
    // and not switched off, making the heaps and buffers the first time.
    void ensurePassQueries(D3D12Gpu& gpu, uint64_t frameNumber);

private:
    void release();
};

} // namespace qv
