#pragma once
// A pipeline state's own copy of everything its description points to: programs, input
// elements with their semantic names, stream-output declarations and view-instancing
// locations, so nothing of the pipeline points into the caller's memory once it is made.
// The stream form's bytes are walked subobject by subobject and their pointers turned to
// the copies.

#include "platform/gfx/d3d12_api.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// One subobject of a pipeline stream: its type and where its description starts.
struct PipelineSubobject {
    D3D12_PIPELINE_STATE_SUBOBJECT_TYPE type;
    std::size_t offset;
};

// The subobjects of a stream, each its type followed by its description aligned as the
// description is, the whole rounded up to a pointer's size; false, with the reason, for a
// type this device does not know or a subobject that runs past the stream's end.
[[nodiscard]] bool readPipelineStream(const uint8_t* stream, std::size_t size, std::vector<PipelineSubobject>& out,
                                      std::string& reason);

class PipelineKeep {
public:
    // Copies that live as long as this object; an empty program for none.
    D3D12_SHADER_BYTECODE program(const D3D12_SHADER_BYTECODE& program);
    D3D12_INPUT_LAYOUT_DESC inputLayout(const D3D12_INPUT_LAYOUT_DESC& layout);
    D3D12_STREAM_OUTPUT_DESC streamOutput(const D3D12_STREAM_OUTPUT_DESC& output);
    D3D12_VIEW_INSTANCING_DESC viewInstancing(const D3D12_VIEW_INSTANCING_DESC& views);
    // Turns every pointer of the stream's subobjects to a copy of what it points to.
    void keepStream(std::vector<uint8_t>& stream, const std::vector<PipelineSubobject>& subobjects);

    const std::deque<std::vector<uint8_t>>& programs() const { return programs_; }

private:
    const char* text(const char* name);

    std::deque<std::vector<uint8_t>> programs_;
    std::deque<std::string> texts_;
    std::deque<std::vector<D3D12_INPUT_ELEMENT_DESC>> elements_;
    std::deque<std::vector<D3D12_SO_DECLARATION_ENTRY>> declarations_;
    std::deque<std::vector<UINT>> strides_;
    std::deque<std::vector<D3D12_VIEW_INSTANCE_LOCATION>> locations_;
};

} // namespace qv::plat::gfx
