#pragma once
// What identifies a graphics pipeline of the backend: a 476-byte record compared and
// hashed as raw bytes, so every byte of it (padding of the masks included) is defined.
// Its portable byte form names the fixed-function state, the targets and the input
// layout but not the programs, which travel beside it by name; the pipeline key hashes
// both and is what the pipeline list remembers a pipeline by.

#include "platform/gfx/d3d12_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct D3D12PipelineDesc {
    uint32_t vertexProgram = 0; // program ids, 0 for none
    uint32_t pixelProgram = 0;
    uint32_t inputLayout = 0; // 1-based input layout id, 0 for none
    D3D12_BLEND_DESC blend;
    D3D12_DEPTH_STENCIL_DESC depthStencil;
    D3D12_RASTERIZER_DESC raster;
    uint32_t targetCount = 0;
    uint32_t targetFormats[6];
    uint32_t depthFormat = 0;
    uint32_t sampleCount = 1;
    uint32_t topologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;

    // Zero-filled, with one sample and triangles.
    D3D12PipelineDesc();
    // Puts zeros back in the padding bytes after the write and stencil masks, which a copy
    // of a caller's structure may have left undefined.
    void clearPadding();
    bool sameBytes(const D3D12PipelineDesc& other) const;
};

static_assert(sizeof(D3D12PipelineDesc) == 476, "the pipeline description is 476 bytes");
static_assert(offsetof(D3D12PipelineDesc, blend) == 12 && offsetof(D3D12PipelineDesc, depthStencil) == 340 &&
                  offsetof(D3D12PipelineDesc, raster) == 392 && offsetof(D3D12PipelineDesc, targetCount) == 436 &&
                  offsetof(D3D12PipelineDesc, depthFormat) == 464 && offsetof(D3D12PipelineDesc, topologyType) == 472,
              "the pipeline description's fields sit where its bytes name them");

// One element of an input layout, owning its semantic name.
struct D3D12InputElement {
    std::string semantic;
    uint32_t semanticIndex = 0;
    uint32_t format = 0;
    uint32_t slot = 0;
    uint32_t offset = 0;
    uint32_t slotClass = 0;
    uint32_t stepRate = 0;
};
using D3D12InputLayout = std::vector<D3D12InputElement>;

// The elements as Direct3D takes them; they point into the layout's names.
std::vector<D3D12_INPUT_ELEMENT_DESC> inputElementDescs(const D3D12InputLayout& layout);

// What the device makes the pipeline of a description from: the root signature, the two
// programs (empty for none) and the layout's elements, which must outlive the answer.
// Sample mask all ones, strip cuts off, quality 0, no node mask, cached blob or flags.
D3D12_GRAPHICS_PIPELINE_STATE_DESC graphicsStateDesc(const D3D12PipelineDesc& desc, ID3D12RootSignature* root,
                                                     D3D12_SHADER_BYTECODE vertex, D3D12_SHADER_BYTECODE pixel,
                                                     const std::vector<D3D12_INPUT_ELEMENT_DESC>& elements);

// The kinds the description bytes name.
enum class PipelineKind : uint32_t { Graphics = 0, Compute = 1 };

// Appends four bytes, least significant first.
void appendWord(std::vector<uint8_t>& bytes, uint32_t word);
// Appends the text's length word and its bytes, or the word 0 for no text.
void appendText(std::vector<uint8_t>& bytes, const char* text);

// The description's bytes; empty when the layout has more than 32 elements or a semantic
// name that is missing or longer than 64 bytes.
std::vector<uint8_t> writePipelineDesc(const D3D12PipelineDesc& desc, const D3D12InputLayout* layout);
// The eight bytes of a compute pipeline's description.
std::vector<uint8_t> computePipelineBytes();
// Reads description bytes back; the program ids and the layout number stay 0, since the
// caller finds programs by name. False for bytes this build cannot read.
[[nodiscard]] bool readPipelineDesc(const uint8_t* bytes, size_t size, PipelineKind& kind, D3D12PipelineDesc& desc,
                                    D3D12InputLayout& layout);

// The 128-bit key of a pipeline: its program names and its description bytes.
struct PipelineKey {
    uint64_t lanes[2] = {};
    bool operator==(const PipelineKey&) const = default;
};
struct PipelineKeyHash {
    size_t operator()(const PipelineKey& key) const { return size_t(key.lanes[0] ^ (key.lanes[1] * 31)); }
};
PipelineKey pipelineKey(const std::vector<std::string>& names, const std::vector<uint8_t>& bytes);

} // namespace qv
