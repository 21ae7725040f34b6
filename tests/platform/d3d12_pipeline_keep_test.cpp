#include "d3d12_fixture.h"

#include "platform/gfx/d3d12_objects.h"
#include "platform/gfx/d3d12_pipeline_keep.h"

#include <cstddef>
#include <cstring>

namespace qv::plat::gfx::test {
namespace {

// A stream with every kind of pointer a description holds, and a few plain descriptions
// between them.
struct Stream {
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_ROOT_SIGNATURE, ID3D12RootSignature*> root;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_MASK, UINT> mask;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VS, D3D12_SHADER_BYTECODE> vs;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RASTERIZER, D3D12_RASTERIZER_DESC> rasterizer;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_PS, D3D12_SHADER_BYTECODE> ps;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_INPUT_LAYOUT, D3D12_INPUT_LAYOUT_DESC> layout;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_STREAM_OUTPUT, D3D12_STREAM_OUTPUT_DESC> output;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_RENDER_TARGET_FORMATS, D3D12_RT_FORMAT_ARRAY> formats;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_CACHED_PSO, D3D12_CACHED_PIPELINE_STATE> cached;
    Subobject<D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_VIEW_INSTANCING, D3D12_VIEW_INSTANCING_DESC> views;
};

// The caller's memory, filled, then scribbled over once the pipeline is made.
struct CallerMemory {
    uint8_t vs[6] = {1, 2, 3, 4, 5, 6};
    uint8_t ps[3] = {7, 8, 9};
    char position[16] = "POSITION";
    char texcoord[16] = "TEXCOORD";
    D3D12_INPUT_ELEMENT_DESC elements[2] = {};
    D3D12_SO_DECLARATION_ENTRY declarations[1] = {};
    UINT strides[1] = {16};
    D3D12_VIEW_INSTANCE_LOCATION locations[2] = {{0, 1}, {0, 2}};
    uint8_t cache[4] = {9, 9, 9, 9};

    CallerMemory()
    {
        elements[0] = {position, 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0};
        elements[1] = {texcoord, 2, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0};
        declarations[0] = {0, texcoord, 2, 0, 4, 0};
    }
    void scribble()
    {
        std::memset(vs, 0xEE, sizeof vs);
        std::memset(ps, 0xEE, sizeof ps);
        std::strcpy(position, "SCRIBBLED");
        std::strcpy(texcoord, "SCRIBBLED");
        std::memset(elements, 0, sizeof elements);
        std::memset(declarations, 0, sizeof declarations);
        strides[0] = 0;
        std::memset(locations, 0, sizeof locations);
    }
};

void expectKeptElements(const D3D12_INPUT_LAYOUT_DESC& layout, const CallerMemory& caller)
{
    ASSERT_EQ(layout.NumElements, 2u);
    ASSERT_NE(layout.pInputElementDescs, caller.elements);
    EXPECT_STREQ(layout.pInputElementDescs[0].SemanticName, "POSITION");
    EXPECT_STREQ(layout.pInputElementDescs[1].SemanticName, "TEXCOORD");
    EXPECT_EQ(layout.pInputElementDescs[1].SemanticIndex, 2u);
    EXPECT_EQ(layout.pInputElementDescs[1].AlignedByteOffset, 12u);
}

TEST(D3D12PipelineKeepTest, TheGraphicsFormKeepsItsProgramsAndSemanticNames)
{
    D3d12Rig rig;
    CallerMemory caller;
    D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
    desc.VS = {caller.vs, sizeof caller.vs};
    desc.PS = {caller.ps, sizeof caller.ps};
    desc.InputLayout = {caller.elements, 2};
    desc.NumRenderTargets = 1;
    desc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    ComPtr<ID3D12PipelineState> pipeline;
    ASSERT_EQ(rig.device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&pipeline)), S_OK);
    caller.scribble();
    const auto* kept = static_cast<D3d12PipelineState*>(pipeline.Get());
    expectKeptElements(kept->graphics().InputLayout, caller);
    ASSERT_EQ(kept->graphics().VS.BytecodeLength, 6u);
    EXPECT_EQ(std::memcmp(kept->graphics().VS.pShaderBytecode, "\1\2\3\4\5\6", 6), 0);
    EXPECT_EQ(std::memcmp(kept->graphics().PS.pShaderBytecode, "\7\10\11", 3), 0);
}

TEST(D3D12PipelineKeepTest, TheStreamFormKeepsEverythingItsSubobjectsPointTo)
{
    D3d12Rig rig;
    CallerMemory caller;
    Stream stream;
    stream.mask.inner = 0xFFFFFFFFu;
    stream.vs.inner = {caller.vs, sizeof caller.vs};
    stream.rasterizer.inner.FillMode = D3D12_FILL_MODE_SOLID;
    stream.rasterizer.inner.CullMode = D3D12_CULL_MODE_BACK;
    stream.ps.inner = {caller.ps, sizeof caller.ps};
    stream.layout.inner = {caller.elements, 2};
    stream.output.inner = {caller.declarations, 1, caller.strides, 1, 0};
    stream.formats.inner.NumRenderTargets = 1;
    stream.formats.inner.RTFormats[0] = DXGI_FORMAT_R16G16B16A16_FLOAT;
    stream.cached.inner = {caller.cache, sizeof caller.cache};
    stream.views.inner = {2, caller.locations, D3D12_VIEW_INSTANCING_FLAG_NONE};
    const D3D12_PIPELINE_STATE_STREAM_DESC desc{sizeof stream, &stream};
    ComPtr<ID3D12PipelineState> pipeline;
    ASSERT_EQ(rig.device->CreatePipelineState(&desc, IID_PPV_ARGS(&pipeline)), S_OK);
    caller.scribble();

    const auto* kept = static_cast<D3d12PipelineState*>(pipeline.Get());
    ASSERT_EQ(kept->stream().size(), sizeof stream);
    Stream read;
    std::memcpy(&read, kept->stream().data(), sizeof read);
    EXPECT_EQ(read.mask.inner, 0xFFFFFFFFu);
    EXPECT_EQ(read.rasterizer.inner.CullMode, D3D12_CULL_MODE_BACK);
    EXPECT_EQ(read.formats.inner.RTFormats[0], DXGI_FORMAT_R16G16B16A16_FLOAT);
    ASSERT_EQ(read.vs.inner.BytecodeLength, 6u);
    EXPECT_EQ(std::memcmp(read.vs.inner.pShaderBytecode, "\1\2\3\4\5\6", 6), 0);
    EXPECT_EQ(std::memcmp(read.ps.inner.pShaderBytecode, "\7\10\11", 3), 0);
    EXPECT_EQ(kept->programs().size(), 2u);
    expectKeptElements(read.layout.inner, caller);
    ASSERT_EQ(read.output.inner.NumEntries, 1u);
    EXPECT_STREQ(read.output.inner.pSODeclaration[0].SemanticName, "TEXCOORD");
    EXPECT_EQ(read.output.inner.pSODeclaration[0].ComponentCount, 4u);
    ASSERT_EQ(read.output.inner.NumStrides, 1u);
    EXPECT_EQ(read.output.inner.pBufferStrides[0], 16u);
    EXPECT_EQ(read.cached.inner.pCachedBlob, nullptr);
    EXPECT_EQ(read.cached.inner.CachedBlobSizeInBytes, 0u);
    ASSERT_EQ(read.views.inner.ViewInstanceCount, 2u);
    EXPECT_EQ(read.views.inner.pViewInstanceLocations[1].RenderTargetArrayIndex, 2u);
}

TEST(D3D12PipelineKeepTest, AStreamOfUnknownOrCutSubobjectsIsRefused)
{
    Stream whole;
    std::vector<PipelineSubobject> subobjects;
    std::string reason;
    ASSERT_TRUE(readPipelineStream(reinterpret_cast<const uint8_t*>(&whole), sizeof whole, subobjects, reason))
        << reason;
    ASSERT_EQ(subobjects.size(), 10u);
    EXPECT_EQ(subobjects[1].offset, offsetof(Stream, mask) + offsetof(decltype(whole.mask), inner));
    EXPECT_EQ(subobjects[3].offset, offsetof(Stream, rasterizer) + offsetof(decltype(whole.rasterizer), inner));
    EXPECT_EQ(subobjects[9].offset, offsetof(Stream, views) + offsetof(decltype(whole.views), inner));

    // The second subobject's type is written as the number a caller's bytes may hold.
    const struct {
        std::size_t size;
        uint32_t secondType;
        const char* message;
    } cases[] = {
        {sizeof whole, 99,
         "CreatePipelineState: the subobject at byte 16 has the type 99, which this device does not know"},
        {sizeof whole, 0xFFFFFFFFu,
         "CreatePipelineState: the subobject at byte 16 has the type 4294967295, which this device does not know"},
        {sizeof whole, D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_MAX_VALID,
         "CreatePipelineState: the subobject at byte 16 has the type 27, which this device does not know"},
        {sizeof whole, 23,
         "CreatePipelineState: the subobject at byte 16 has the type 23, which this device does not know"},
        {offsetof(Stream, vs) + 12, D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_MASK,
         "CreatePipelineState: the stream ends inside the subobject at byte 24"},
        {offsetof(Stream, vs) + 2, D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_SAMPLE_MASK,
         "CreatePipelineState: the stream ends inside the subobject at byte 24"},
    };
    for (const auto& c : cases) {
        D3d12Rig rig;
        Stream stream;
        std::memcpy(&stream.mask.type, &c.secondType, sizeof c.secondType);
        const D3D12_PIPELINE_STATE_STREAM_DESC desc{c.size, &stream};
        ComPtr<ID3D12PipelineState> pipeline;
        EXPECT_EQ(rig.device->CreatePipelineState(&desc, IID_PPV_ARGS(&pipeline)), E_INVALIDARG) << c.message;
        EXPECT_EQ(pipeline, nullptr);
        ASSERT_EQ(rig.soft().messages().size(), 1u) << c.message;
        EXPECT_EQ(rig.soft().messages()[0], c.message);
    }
}

} // namespace
} // namespace qv::plat::gfx::test
