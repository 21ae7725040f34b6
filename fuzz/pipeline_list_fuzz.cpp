// The pipeline list beside the shader cache, and the pipeline descriptions its entries
// carry, which the warm-up reads back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/d3d12/pipelines/d3d12_pipeline_desc.h"
#include "render/d3d12/pipelines/d3d12_pipeline_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<qv::PipelineListEntry> entries;
    qv::PipelineKind kind;
    qv::D3D12PipelineDesc desc;
    qv::D3D12InputLayout layout;
    if (qv::parsePipelineList(data, size, entries))
        for (const qv::PipelineListEntry& e : entries)
            (void)qv::readPipelineDesc(e.description.data(), e.description.size(), kind, desc, layout);
    // The bytes as a description on their own, so the reader is reached without a list.
    (void)qv::readPipelineDesc(data, size, kind, desc, layout);
    return 0;
}
