#include "platform/gfx/glslang_compiler.h"

#include <glslang/SPIRV/spirv.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qv::plat::gfx::BindingKind;
using qv::plat::gfx::CompiledShader;
using qv::plat::gfx::CompileRequest;
using qv::plat::gfx::ComponentType;
using qv::plat::gfx::GlslangCompiler;
using qv::plat::gfx::ResourceDimension;
using qv::plat::gfx::ShaderBinding;
using qv::plat::gfx::ShaderProgram;
using qv::plat::gfx::ShaderSignatureElement;
using qv::plat::gfx::SpirvBindingSite;

ShaderProgram compiled(const std::string& text, const char* entry, const char* profile)
{
    CompileRequest request;
    request.source = text;
    request.entryPoint = entry;
    request.profile = profile;
    CompiledShader out;
    std::string reason;
    EXPECT_TRUE(GlslangCompiler().compile(request, out, reason)) << reason;
    return out.program;
}

const ShaderBinding* find(const ShaderProgram& program, const std::string& name)
{
    for (const ShaderBinding& b : program.bindings)
        if (b.name == name)
            return &b;
    return nullptr;
}

// The instruction a decoration's literal belongs to is OpDecorate of the site's variable
// with that decoration, and the literal holds the site's number.
void expectDecoration(const std::vector<uint32_t>& spirv, uint32_t word, uint32_t variable, spv::Decoration decoration,
                      uint32_t value, const std::string& what)
{
    ASSERT_GE(word, 8u) << what;
    ASSERT_LT(word, spirv.size()) << what;
    EXPECT_EQ(spirv[word - 3], (4u << 16) | spv::OpDecorate) << what;
    EXPECT_EQ(spirv[word - 2], variable) << what;
    EXPECT_EQ(spirv[word - 1], uint32_t(decoration)) << what;
    EXPECT_EQ(spirv[word], value) << what;
}

TEST(GlslangReflectionTest, EachResourceKeepsItsDimensionStrideFormatAndDecorations)
{
    // One declaration a row, read in a compute program so every kind can be bound.
    const struct {
        const char* declaration;
        const char* use;
        BindingKind kind;
        uint32_t slot;
        ResourceDimension dimension;
        uint32_t stride;
        uint32_t format;
        bool comparison;
        uint32_t set;
        uint32_t binding;
    } cases[] = {
        {"Texture1D<float4> r : register(t3);", "r.Load(int2(i, 0))", BindingKind::Resource, 3,
         ResourceDimension::Texture1D, 0, 0, false, 0, 4099},
        {"Texture1DArray<float4> r : register(t0);", "r.Load(int3(i, 1, 0))", BindingKind::Resource, 0,
         ResourceDimension::Texture1DArray, 0, 0, false, 0, 4096},
        {"Texture2D<float4> r : register(t7, space3);", "r.Load(int3(i, i, 0))", BindingKind::Resource, 7,
         ResourceDimension::Texture2D, 0, 0, false, 3, 4103},
        {"Texture2DArray<float4> r : register(t1);", "r.Load(int4(i, i, 2, 0))", BindingKind::Resource, 1,
         ResourceDimension::Texture2DArray, 0, 0, false, 0, 4097},
        {"Texture2DMS<float4> r : register(t2);", "r.Load(int2(i, i), 1)", BindingKind::Resource, 2,
         ResourceDimension::Texture2DMS, 0, 0, false, 0, 4098},
        {"Texture2DMSArray<float4> r : register(t2);", "r.Load(int3(i, i, 1), 1)", BindingKind::Resource, 2,
         ResourceDimension::Texture2DMSArray, 0, 0, false, 0, 4098},
        {"Texture3D<float4> r : register(t4);", "r.Load(int4(i, i, i, 0))", BindingKind::Resource, 4,
         ResourceDimension::Texture3D, 0, 0, false, 0, 4100},
        {"TextureCube<float4> r : register(t5); SamplerState s : register(s0);", "r.SampleLevel(s, float3(1, 0, 0), 0)",
         BindingKind::Resource, 5, ResourceDimension::TextureCube, 0, 0, false, 0, 4101},
        {"TextureCubeArray<float4> r : register(t6); SamplerState s : register(s0);",
         "r.SampleLevel(s, float4(1, 0, 0, 2), 0)", BindingKind::Resource, 6, ResourceDimension::TextureCubeArray, 0, 0,
         false, 0, 4102},
        {"Buffer<float4> r : register(t8);", "r.Load(i)", BindingKind::Resource, 8, ResourceDimension::TypedBuffer, 0,
         0, false, 0, 4104},
        {"RWBuffer<uint> r : register(u1);", "float4(r[i], 0, 0, 0)", BindingKind::ReadWrite, 1,
         ResourceDimension::TypedBuffer, 0, spv::ImageFormatR32ui, false, 0, 12289},
        {"RWTexture2D<float> r : register(u2);", "float4(r[uint2(i, i)], 0, 0, 0)", BindingKind::ReadWrite, 2,
         ResourceDimension::Texture2D, 0, spv::ImageFormatR32f, false, 0, 12290},
        {"RWTexture2DArray<int> r : register(u0);", "float4(r[uint3(i, i, 0)], 0, 0, 0)", BindingKind::ReadWrite, 0,
         ResourceDimension::Texture2DArray, 0, spv::ImageFormatR32i, false, 0, 12288},
        {"RWTexture3D<float4> r : register(u3, space1);", "r[uint3(i, i, i)]", BindingKind::ReadWrite, 3,
         ResourceDimension::Texture3D, 0, spv::ImageFormatRgba32f, false, 1, 12291},
        // glslang lays a record out by Vulkan's rules: the last float3 starts a new 16 bytes,
        // where Direct3D packs the record into 28.
        {"struct Light { float3 at; float reach; float3 colour; }; StructuredBuffer<Light> r : register(t9);",
         "float4(r[i].colour, r[i].reach)", BindingKind::Resource, 9, ResourceDimension::StructuredBuffer, 32, 0, false,
         0, 4105},
        {"RWStructuredBuffer<float2> r : register(u5);", "float4(r[i], 0, 0)", BindingKind::ReadWrite, 5,
         ResourceDimension::StructuredBuffer, 8, 0, false, 0, 12293},
        {"ByteAddressBuffer r : register(t10);", "float4(r.Load(i * 4), 0, 0, 0)", BindingKind::Resource, 10,
         ResourceDimension::StructuredBuffer, 4, 0, false, 0, 4106},
        {"RWByteAddressBuffer r : register(u6);", "float4(r.Load(i * 4), 0, 0, 0)", BindingKind::ReadWrite, 6,
         ResourceDimension::StructuredBuffer, 4, 0, false, 0, 12294},
        {"cbuffer r : register(b2) { float4 tint; };", "tint", BindingKind::ConstantBlock, 2, ResourceDimension::None,
         0, 0, false, 0, 2},
        {"SamplerState r : register(s4); Texture2D t : register(t0);", "t.SampleLevel(r, float2(0, 0), 0)",
         BindingKind::Sampler, 4, ResourceDimension::None, 0, 0, false, 0, 8196},
        {"SamplerComparisonState r : register(s1, space2); Texture2D t : register(t0);",
         "t.SampleCmpLevelZero(r, float2(0, 0), 0.5).xxxx", BindingKind::Sampler, 1, ResourceDimension::None, 0, 0,
         true, 2, 8193},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.declaration) +
                                 "\nRWStructuredBuffer<float4> o : register(u7);\n[numthreads(4, 1, 1)]\n"
                                 "void cs(uint3 id : SV_DispatchThreadID)\n{\n    uint i = id.x;\n    o[i] = " +
                                 c.use + ";\n}\n";
        const ShaderProgram program = compiled(text, "cs", "cs_5_0");
        const ShaderBinding* b = find(program, "r");
        ASSERT_NE(b, nullptr) << c.declaration;
        EXPECT_EQ(b->kind, c.kind) << c.declaration;
        EXPECT_EQ(b->slot, c.slot) << c.declaration;
        EXPECT_EQ(b->dimension, c.dimension) << c.declaration;
        EXPECT_EQ(b->stride, c.stride) << c.declaration;
        EXPECT_EQ(b->imageFormat, c.format) << c.declaration;
        EXPECT_EQ(b->comparison, c.comparison) << c.declaration;
        ASSERT_EQ(b->sites.size(), 1u) << c.declaration;
        const SpirvBindingSite& site = b->sites[0];
        EXPECT_EQ(site.set, c.set) << c.declaration;
        EXPECT_EQ(site.binding, c.binding) << c.declaration;
        EXPECT_FALSE(site.counter) << c.declaration;
        expectDecoration(program.spirv, site.setWord, site.variable, spv::DecorationDescriptorSet, c.set,
                         c.declaration);
        expectDecoration(program.spirv, site.bindingWord, site.variable, spv::DecorationBinding, c.binding,
                         c.declaration);
    }
}

// glslang splits some resources into two variables; each is a site of the one binding.
TEST(GlslangReflectionTest, EveryVariableOfASplitResourceIsASite)
{
    const char* text = R"(
Texture2D picture : register(t2);
SamplerState plain : register(s0);
SamplerComparisonState shadow : register(s1);
AppendStructuredBuffer<uint> found : register(u4);
float4 ps(float4 at : SV_Position) : SV_Target
{
    found.Append(1);
    return picture.Sample(plain, at.xy) * picture.SampleCmp(shadow, at.xy, 0.5);
}
)";
    const ShaderProgram program = compiled(text, "ps", "ps_5_0");
    const ShaderBinding* picture = find(program, "picture");
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->sites.size(), 2u);
    EXPECT_NE(picture->sites[0].variable, picture->sites[1].variable);
    const ShaderBinding* found = find(program, "found");
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->sites.size(), 2u);
    EXPECT_FALSE(found->sites[0].counter);
    EXPECT_EQ(found->sites[0].binding, 12292u);
    EXPECT_TRUE(found->sites[1].counter);
    for (const ShaderBinding* b : {picture, found}) {
        for (const SpirvBindingSite& site : b->sites) {
            expectDecoration(program.spirv, site.setWord, site.variable, spv::DecorationDescriptorSet, site.set,
                             b->name);
            expectDecoration(program.spirv, site.bindingWord, site.variable, spv::DecorationBinding, site.binding,
                             b->name);
        }
    }
}

// Buffers passed to a function share one nameless block in glslang's reflection; each is
// still a binding of its own.
TEST(GlslangReflectionTest, BuffersReachedThroughAParameterAreEachBound)
{
    const char* text = R"(
StructuredBuffer<float4> flames : register(t5);
StructuredBuffer<float4> streaks : register(t6, space1);
float4 record(StructuredBuffer<float4> records, uint id) { return records[id]; }
float4 vs(uint id : SV_VertexID) : SV_Position
{
    return record(flames, id) + record(streaks, id);
}
)";
    const ShaderProgram program = compiled(text, "vs", "vs_5_0");
    ASSERT_EQ(program.bindings.size(), 2u);
    const struct {
        const char* name;
        uint32_t slot;
        uint32_t space;
        uint32_t binding;
    } cases[] = {{"flames", 5, 0, 4101}, {"streaks", 6, 1, 4102}};
    for (const auto& c : cases) {
        const ShaderBinding* b = find(program, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->kind, BindingKind::Resource) << c.name;
        EXPECT_EQ(b->slot, c.slot) << c.name;
        EXPECT_EQ(b->space, c.space) << c.name;
        EXPECT_EQ(b->dimension, ResourceDimension::StructuredBuffer) << c.name;
        EXPECT_EQ(b->stride, 16u) << c.name;
        ASSERT_EQ(b->sites.size(), 1u) << c.name;
        EXPECT_EQ(b->sites[0].binding, c.binding) << c.name;
        EXPECT_EQ(b->sites[0].set, c.space) << c.name;
    }
}

TEST(GlslangReflectionTest, StagesListTheirInputsAndOutputsByLocation)
{
    const char* text = R"(
struct VsIn {
    float3 at : POSITION;
    float2 uv : TexCoord3;
    uint4 bones : BLENDINDICES;
    int tag : COLOR1;
    uint vertex : SV_VertexID;
};
struct VsOut {
    float4 pos : SV_Position;
    float4 shade : TEXCOORD0;
    nointerpolation uint tag : TEXCOORD5;
};
VsOut vs(VsIn i)
{
    VsOut o;
    o.pos = float4(i.at, 1);
    o.shade = float4(i.uv, float(i.bones.x + i.vertex), float(i.tag));
    o.tag = i.bones.y;
    return o;
}
struct PsOut {
    float4 colour : SV_Target0;
    uint2 ids : SV_Target2;
    float depth : SV_Depth;
};
PsOut ps(VsOut i)
{
    PsOut o;
    o.colour = i.shade;
    o.ids = uint2(i.tag, 0);
    o.depth = 0.5;
    return o;
}
)";
    const auto element = [](const char* semantic, uint32_t index, ComponentType type, uint32_t components,
                            uint32_t location) {
        ShaderSignatureElement e;
        e.semantic = semantic;
        e.index = index;
        e.type = type;
        e.components = components;
        e.location = location;
        return e;
    };
    const auto withoutWords = [](std::vector<ShaderSignatureElement> elements) {
        for (ShaderSignatureElement& e : elements)
            e.locationWord = 0;
        return elements;
    };
    const ShaderProgram vs = compiled(text, "vs", "vs_5_0");
    EXPECT_EQ(withoutWords(vs.inputs), std::vector<ShaderSignatureElement>({
                                           element("POSITION", 0, ComponentType::Float, 3, 0),
                                           element("TEXCOORD", 3, ComponentType::Float, 2, 1),
                                           element("BLENDINDICES", 0, ComponentType::UInt, 4, 2),
                                           element("COLOR", 1, ComponentType::SInt, 1, 3),
                                       }));
    EXPECT_EQ(withoutWords(vs.outputs), std::vector<ShaderSignatureElement>({
                                            element("TEXCOORD", 0, ComponentType::Float, 4, 0),
                                            element("TEXCOORD", 5, ComponentType::UInt, 1, 1),
                                        }));
    const ShaderProgram ps = compiled(text, "ps", "ps_5_0");
    EXPECT_EQ(withoutWords(ps.inputs), withoutWords(vs.outputs));
    EXPECT_EQ(withoutWords(ps.outputs), std::vector<ShaderSignatureElement>({
                                            element("SV_TARGET", 0, ComponentType::Float, 4, 0),
                                            element("SV_TARGET", 2, ComponentType::UInt, 2, 2),
                                        }));
    for (const ShaderProgram* program : {&vs, &ps}) {
        for (const auto* list : {&program->inputs, &program->outputs}) {
            for (const ShaderSignatureElement& e : *list) {
                ASSERT_LT(e.locationWord, program->spirv.size()) << e.semantic;
                EXPECT_EQ(program->spirv[e.locationWord - 1], uint32_t(spv::DecorationLocation)) << e.semantic;
                EXPECT_EQ(program->spirv[e.locationWord], e.location) << e.semantic;
            }
        }
    }
}

} // namespace
