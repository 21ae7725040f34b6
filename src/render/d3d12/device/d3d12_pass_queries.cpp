#include "render/d3d12/device/d3d12_pass_queries.h"

#include "render/d3d12/device/d3d12_gpu.h"

namespace qv {

void D3D12PassQueries::release()
{
    statistics.Reset();
    occlusion.Reset();
    timestamps.Reset();
    statisticsBack = {};
    occlusionBack = {};
    timestampsBack = {};
}

void D3D12PassQueries::ensurePassQueries(D3D12Gpu& gpu, uint64_t frameNumber)
{
    ready = false;
    if (!asked || switchedOff)
        return;
    if (!statistics) {
        if (FAILED(gpu.queue()->GetTimestampFrequency(&frequency)))
            frequency = 0;
        const auto make = [&gpu](D3D12_QUERY_HEAP_TYPE type, uint32_t count, D3D12Held<ID3D12QueryHeap>& out) {
            const D3D12_QUERY_HEAP_DESC desc{type, count, 0};
            return SUCCEEDED(gpu.device()->CreateQueryHeap(&desc, IID_PPV_ARGS(&out)));
        };
        // Nothing half-made is kept: a refusal lets go of whatever was made.
        if (!make(D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS, statisticsCount, statistics) ||
            !make(D3D12_QUERY_HEAP_TYPE_OCCLUSION, occlusionCount, occlusion) ||
            !make(D3D12_QUERY_HEAP_TYPE_TIMESTAMP, timestampCount, timestamps)) {
            release();
            asked = false;
            failure = "no query heaps\n";
            return;
        }
        std::string reason;
        statisticsBack = gpu.createReadbackBuffer(
            uint64_t(statisticsCount) * sizeof(D3D12_QUERY_DATA_PIPELINE_STATISTICS), &reason);
        if (statisticsBack.resource)
            occlusionBack = gpu.createReadbackBuffer(uint64_t(occlusionCount) * 8, &reason);
        if (occlusionBack.resource)
            timestampsBack = gpu.createReadbackBuffer(uint64_t(timestampCount) * 8, &reason);
        if (!timestampsBack.resource) {
            release();
            asked = false;
            failure = "no readback: " + reason + "\n";
            return;
        }
    }
    ready = true;
    statisticsUsed = 0;
    occlusionUsed = 0;
    timestampsUsed = 0;
    frame = frameNumber;
}

} // namespace qv
