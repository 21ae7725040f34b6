#include "platform/gfx/d3d12_pipeline_keep.h"

#include "platform/gfx/align_up.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace qv::plat::gfx {

namespace {

struct Layout {
    std::size_t align;
    std::size_t size;
};

template <class T>
constexpr Layout layoutOf()
{
    return {alignof(T), sizeof(T)};
}

bool holdsProgram(D3D12_PIPELINE_STATE_SUBOBJECT_TYPE type)
{
    switch (type) {
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_HS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_GS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_CS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_AS:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_MS: return true;
    default: return false;
    }
}

// The layout of the description a subobject of the type holds; none for a type this device
// does not know.
std::optional<Layout> descriptionLayout(D3D12_PIPELINE_STATE_SUBOBJECT_TYPE type)
{
    if (holdsProgram(type))
        return layoutOf<D3D12_SHADER_BYTECODE>();
    switch (type) {
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_ROOT_SIGNATURE: return layoutOf<ID3D12RootSignature*>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_STREAM_OUTPUT: return layoutOf<D3D12_STREAM_OUTPUT_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_BLEND: return layoutOf<D3D12_BLEND_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_MASK:
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_NODE_MASK: return layoutOf<UINT>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RASTERIZER: return layoutOf<D3D12_RASTERIZER_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL: return layoutOf<D3D12_DEPTH_STENCIL_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT: return layoutOf<D3D12_INPUT_LAYOUT_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_IB_STRIP_CUT_VALUE: return layoutOf<D3D12_INDEX_BUFFER_STRIP_CUT_VALUE>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PRIMITIVE_TOPOLOGY: return layoutOf<D3D12_PRIMITIVE_TOPOLOGY_TYPE>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RENDER_TARGET_FORMATS: return layoutOf<D3D12_RT_FORMAT_ARRAY>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL_FORMAT: return layoutOf<DXGI_FORMAT>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_DESC: return layoutOf<DXGI_SAMPLE_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_CACHED_PSO: return layoutOf<D3D12_CACHED_PIPELINE_STATE>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_FLAGS: return layoutOf<D3D12_PIPELINE_STATE_FLAGS>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL1: return layoutOf<D3D12_DEPTH_STENCIL_DESC1>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VIEW_INSTANCING: return layoutOf<D3D12_VIEW_INSTANCING_DESC>();
    case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_DEPTH_STENCIL2: return layoutOf<D3D12_DEPTH_STENCIL_DESC2>();
    default: return std::nullopt;
    }
}

template <class T>
T readAt(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <class T>
void writeAt(std::vector<uint8_t>& bytes, std::size_t offset, const T& value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace

bool readPipelineStream(const uint8_t* stream, std::size_t size, std::vector<PipelineSubobject>& out,
                        std::string& reason)
{
    std::vector<PipelineSubobject> read;
    for (std::size_t at = 0; at < size;) {
        // Read as a number: a value past the declared types is no value of the enumeration.
        uint32_t code = 0;
        static_assert(sizeof code == sizeof(D3D12_PIPELINE_STATE_SUBOBJECT_TYPE));
        if (size - at < sizeof code) {
            reason = "the stream ends inside the subobject at byte " + std::to_string(at);
            return false;
        }
        std::memcpy(&code, stream + at, sizeof code);
        constexpr uint32_t pastKnown = D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_MAX_VALID;
        const auto type = D3D12_PIPELINE_STATE_SUBOBJECT_TYPE(std::min(code, pastKnown));
        const std::optional<Layout> layout = descriptionLayout(type);
        if (!layout) {
            reason = "the subobject at byte " + std::to_string(at) + " has the type " + std::to_string(code) +
                     ", which this device does not know";
            return false;
        }
        const std::size_t offset = at + alignUp(sizeof code, layout->align);
        const std::size_t end = at + alignUp(offset - at + layout->size, sizeof(void*));
        if (offset + layout->size > size) {
            reason = "the stream ends inside the subobject at byte " + std::to_string(at);
            return false;
        }
        read.push_back({type, offset});
        at = std::min(end, size);
    }
    out = std::move(read);
    return true;
}

const char* PipelineKeep::text(const char* name)
{
    return name ? texts_.emplace_back(name).c_str() : nullptr;
}

D3D12_SHADER_BYTECODE PipelineKeep::program(const D3D12_SHADER_BYTECODE& program)
{
    if (!program.pShaderBytecode || program.BytecodeLength == 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(program.pShaderBytecode);
    const std::vector<uint8_t>& kept = programs_.emplace_back(bytes, bytes + program.BytecodeLength);
    return {kept.data(), kept.size()};
}

D3D12_INPUT_LAYOUT_DESC PipelineKeep::inputLayout(const D3D12_INPUT_LAYOUT_DESC& layout)
{
    if (!layout.pInputElementDescs || layout.NumElements == 0)
        return {};
    std::vector<D3D12_INPUT_ELEMENT_DESC>& kept = elements_.emplace_back(
        layout.pInputElementDescs, layout.pInputElementDescs + layout.NumElements);
    for (D3D12_INPUT_ELEMENT_DESC& element : kept)
        element.SemanticName = text(element.SemanticName);
    return {kept.data(), UINT(kept.size())};
}

D3D12_STREAM_OUTPUT_DESC PipelineKeep::streamOutput(const D3D12_STREAM_OUTPUT_DESC& output)
{
    D3D12_STREAM_OUTPUT_DESC kept = output;
    kept.pSODeclaration = nullptr;
    kept.pBufferStrides = nullptr;
    if (output.pSODeclaration && output.NumEntries) {
        std::vector<D3D12_SO_DECLARATION_ENTRY>& entries = declarations_.emplace_back(
            output.pSODeclaration, output.pSODeclaration + output.NumEntries);
        for (D3D12_SO_DECLARATION_ENTRY& entry : entries)
            entry.SemanticName = text(entry.SemanticName);
        kept.pSODeclaration = entries.data();
    }
    if (output.pBufferStrides && output.NumStrides)
        kept.pBufferStrides =
            strides_.emplace_back(output.pBufferStrides, output.pBufferStrides + output.NumStrides).data();
    return kept;
}

D3D12_VIEW_INSTANCING_DESC PipelineKeep::viewInstancing(const D3D12_VIEW_INSTANCING_DESC& views)
{
    D3D12_VIEW_INSTANCING_DESC kept = views;
    kept.pViewInstanceLocations = views.pViewInstanceLocations && views.ViewInstanceCount
                                      ? locations_
                                            .emplace_back(views.pViewInstanceLocations,
                                                          views.pViewInstanceLocations + views.ViewInstanceCount)
                                            .data()
                                      : nullptr;
    return kept;
}

void PipelineKeep::keepStream(std::vector<uint8_t>& stream, const std::vector<PipelineSubobject>& subobjects)
{
    for (const PipelineSubobject& subobject : subobjects) {
        const std::size_t at = subobject.offset;
        if (holdsProgram(subobject.type)) {
            writeAt(stream, at, program(readAt<D3D12_SHADER_BYTECODE>(stream, at)));
            continue;
        }
        switch (subobject.type) {
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT:
            writeAt(stream, at, inputLayout(readAt<D3D12_INPUT_LAYOUT_DESC>(stream, at)));
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_STREAM_OUTPUT:
            writeAt(stream, at, streamOutput(readAt<D3D12_STREAM_OUTPUT_DESC>(stream, at)));
            break;
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VIEW_INSTANCING:
            writeAt(stream, at, viewInstancing(readAt<D3D12_VIEW_INSTANCING_DESC>(stream, at)));
            break;
        // A cached pipeline is the runtime's own bytes, which this device never reads.
        case D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_CACHED_PSO: writeAt(stream, at, D3D12_CACHED_PIPELINE_STATE{}); break;
        default: break;
        }
    }
}

} // namespace qv::plat::gfx
