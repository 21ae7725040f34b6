#include "render/d3d12/pipelines/d3d12_programs.h"

#include "render/shaders/shader_compiler_identity.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

std::vector<uint8_t> compiled(const std::string& source, const std::string& entry, const std::string& target)
{
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_TRUE(compileShaderText(source, entry, target, 0, code, error)) << error;
    return code;
}

const char* const kFullScreen = "float4 vs(uint id : SV_VertexID) : SV_Position"
                                "{ return float4(float(id & 1) * 4 - 1, float(id >> 1) * 4 - 1, 0, 1); }\n";

TEST(D3D12ProgramTest, BindingsOutsideTheRootSignatureAreRefused)
{
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        const char* refusal; // null: accepted
    };
    const Case cases[] = {
        {"b10", "cbuffer C : register(b10) { float4 v; }; float4 ps() : SV_Target { return v; }", "ps_5_0", nullptr},
        {"b11", "cbuffer C : register(b11) { float4 v; }; float4 ps() : SV_Target { return v; }", "ps_5_0",
         "a constant buffer above b10"},
        {"t127", "Texture2D t : register(t127); float4 ps() : SV_Target { return t.Load(int3(0, 0, 0)); }", "ps_5_0",
         nullptr},
        {"an array of 4 at t126",
         "Texture2D t[4] : register(t126); float4 ps() : SV_Target { return t[3].Load(int3(0, 0, 0)); }", "ps_5_0",
         "an SRV above t127"},
        {"s16",
         "Texture2D t : register(t0); SamplerState s : register(s16);"
         "float4 ps() : SV_Target { return t.Sample(s, float2(0, 0)); }",
         "ps_5_0", "a sampler above s15"},
        {"u4", "RWTexture2D<float4> u : register(u4); [numthreads(1,1,1)] void cs() { u[uint2(0, 0)] = 1; }", "cs_5_0",
         "a UAV above u3"},
        {"space 1", "cbuffer C : register(b0, space1) { float4 v; }; float4 ps() : SV_Target { return v; }", "ps_5_0",
         "a binding in register space 1, which the root signature lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D12Programs programs;
        std::string error;
        const D3D12Program* program = programs.addProgram(compiled(c.source, c.name[0] == 'u' ? "cs" : "ps", c.target),
                                                          &error);
        EXPECT_EQ(program != nullptr, c.refusal == nullptr);
        EXPECT_EQ(error, c.refusal ? c.refusal : "");
        EXPECT_EQ(programs.programCount(), c.refusal ? 0u : 1u);
    }
}

TEST(D3D12ProgramTest, ReflectionRecordsWhatEachSlotHolds)
{
    const std::string source = std::string(kFullScreen) +
                               "cbuffer Small : register(b3) { float one; };\n"
                               "cbuffer Big : register(b5) { float4 rows[4]; };\n"
                               "struct Item { float4 a; float4 b; };\n"
                               "StructuredBuffer<Item> items : register(t2);\n"
                               "Texture2DArray<float4> layers : register(t5);\n"
                               "Texture2D<uint> ids : register(t7);\n"
                               "SamplerState smp : register(s2);\n"
                               "struct Out { float4 c0 : SV_Target0; float4 c5 : SV_Target5; };\n"
                               "Out ps(float4 p : SV_Position) {\n"
                               "  Out o; o.c0 = one * rows[2] + items[0].b + layers.Sample(smp, float3(p.xy, 0));\n"
                               "  o.c5 = float(ids.Load(int3(0, 0, 0))); return o; }\n";
    D3D12Programs programs;
    std::vector<std::string> names;
    programs.setNameHook([](const ProgramDigest& d) { return d.lanes[0] ? std::string("named") : std::string(); });
    std::string error;
    const D3D12Program* vertex = programs.addProgram(compiled(source, "vs", "vs_5_0"), &error);
    const D3D12Program* pixel = programs.addProgram(compiled(source, "ps", "ps_5_0"), &error);
    ASSERT_TRUE(vertex && pixel) << error;
    EXPECT_EQ(vertex->id, 1u);
    EXPECT_EQ(pixel->id, 2u);
    EXPECT_EQ(vertex->kind, ProgramKind::Vertex);
    EXPECT_EQ(pixel->kind, ProgramKind::Pixel);
    EXPECT_EQ(pixel->name, "named");
    EXPECT_EQ(pixel->hash, programDigest(pixel->bytecode));
    EXPECT_EQ(pixel->constantSizes[3], 16u); // a 4-byte block counts 16
    EXPECT_EQ(pixel->constantSizes[5], 64u);
    EXPECT_EQ(pixel->constantSizes[4], 0u);
    EXPECT_EQ(pixel->textureCount, 8u);
    EXPECT_EQ(pixel->textureDims[2], 1);
    EXPECT_EQ(pixel->textureStrides[2], 32);
    EXPECT_EQ(pixel->textureDims[5], 5);
    EXPECT_EQ(pixel->textureDims[7], 4);
    EXPECT_EQ(pixel->textureDims[6], 0);
    EXPECT_EQ(pixel->samplerCount, 3u);
    EXPECT_TRUE(pixel->samplerUsed[2]);
    EXPECT_FALSE(pixel->samplerUsed[0]);
    EXPECT_EQ(pixel->targetOutputs, 6u);
    EXPECT_EQ(programs.largestConstants()[3], 16u);
    EXPECT_EQ(programs.largestConstants()[5], 64u);
    EXPECT_EQ(programs.program(0), nullptr);
    EXPECT_EQ(programs.program(3), nullptr);
    EXPECT_EQ(programs.program(2), pixel);
    EXPECT_EQ(programLabel(pixel), "named");
    EXPECT_EQ(programLabel(nullptr), "none");
}

TEST(D3D12ProgramTest, ReadWriteSlotsTellTheirKind)
{
    const char* source = "RWStructuredBuffer<float2> pairs : register(u0);\n"
                         "RWTexture2D<uint> counts : register(u2);\n"
                         "RWBuffer<float> plain : register(u3);\n"
                         "[numthreads(8, 1, 1)] void cs(uint3 id : SV_DispatchThreadID) {\n"
                         "  pairs[id.x] = 1; counts[id.xy] = 2; plain[id.x] = 3; }\n";
    D3D12Programs programs;
    std::string error;
    const D3D12Program* p = programs.addProgram(compiled(source, "cs", "cs_5_0"), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->kind, ProgramKind::Compute);
    EXPECT_EQ(p->unorderedCount, 4u);
    EXPECT_EQ(p->unorderedKinds[0], 2);
    EXPECT_EQ(p->unorderedStrides[0], 8);
    EXPECT_EQ(p->unorderedDims[0], 1);
    EXPECT_EQ(p->unorderedKinds[2], 1);
    EXPECT_EQ(p->unorderedDims[2], 4);
    EXPECT_TRUE(p->unorderedInteger[2]);
    EXPECT_EQ(p->unorderedDims[3], 1);
    EXPECT_FALSE(p->unorderedInteger[3]);
    EXPECT_EQ(p->unorderedKinds[1], 0);
}

TEST(D3D12ProgramTest, BytesThatAreNoProgramAreRefused)
{
    D3D12Programs programs;
    std::string error;
    EXPECT_EQ(programs.addProgram({1, 2, 3}, &error), nullptr);
    EXPECT_EQ(error.rfind("its reflection could not be read: ", 0), 0u) << error;
}

TEST(D3D12ProgramTest, InputLayoutsAreNumberedFromOne)
{
    D3D12Programs programs;
    EXPECT_EQ(programs.createInputLayout({{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}}), 1u);
    EXPECT_EQ(programs.createInputLayout({}), 2u);
    ASSERT_NE(programs.inputLayout(1), nullptr);
    EXPECT_EQ(programs.inputLayout(1)->at(0).semantic, "POSITION");
    EXPECT_EQ(programs.inputLayout(3), nullptr);
}

} // namespace
} // namespace qv::test
