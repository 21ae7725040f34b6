#include "platform/gfx/glslang_compiler.h"

#include <glslang/build_info.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

using qv::plat::gfx::BindingKind;
using qv::plat::gfx::CompiledShader;
using qv::plat::gfx::CompileRequest;
using qv::plat::gfx::GlslangCompiler;
using qv::plat::gfx::ShaderBinding;
using qv::plat::gfx::ShaderStage;

constexpr const char* sceneText = R"(
cbuffer Frame : register(b0) { float4x4 view; float3 tint; float level; };
cbuffer Material : register(b3, space1) { float3 colour; float gloss; float2 scale; };
cbuffer Unread : register(b5) { float4 never; };
Texture2D picture : register(t2);
Texture2D layers[4] : register(t4);
StructuredBuffer<float4> lights : register(t9);
ByteAddressBuffer raw : register(t10);
SamplerState linearSmp : register(s1);
SamplerComparisonState shadowSmp : register(s3);
RWTexture2D<float4> target : register(u1);
RWStructuredBuffer<uint> counts : register(u2);

struct VsOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };

VsOut vs(float3 p : POSITION, float2 uv : TEXCOORD0)
{
    VsOut o;
    o.pos = mul(view, float4(p, 1)) * level;
    o.uv = uv;
    return o;
}

float4 ps(VsOut i) : SV_Target
{
    float4 c = picture.Sample(linearSmp, i.uv) * float4(colour, gloss);
    c += layers[1].Sample(linearSmp, i.uv * scale) + lights[0];
    return c * picture.SampleCmp(shadowSmp, i.uv, 0.5);
}

[numthreads(8, 4, 1)]
void cs(uint3 id : SV_DispatchThreadID)
{
    target[id.xy] = lights[id.x];
    counts[id.x] = raw.Load(id.y * 4);
}
)";

CompileRequest request(const char* source, const char* entry, const char* profile)
{
    CompileRequest r;
    r.source = source;
    r.entryPoint = entry;
    r.profile = profile;
    return r;
}

ShaderBinding binding(BindingKind kind, uint32_t slot, uint32_t space, uint32_t count, uint32_t size, const char* name)
{
    ShaderBinding b;
    b.kind = kind;
    b.slot = slot;
    b.space = space;
    b.count = count;
    b.size = size;
    b.name = name;
    return b;
}

// The bindings with only what names their registers.
std::vector<ShaderBinding> registers(std::vector<ShaderBinding> bindings)
{
    for (ShaderBinding& b : bindings)
        b = binding(b.kind, b.slot, b.space, b.count, b.size, b.name.c_str());
    return bindings;
}

} // namespace

namespace qv::plat::gfx {
void PrintTo(const ShaderBinding& b, std::ostream* out)
{
    *out << "{kind " << int(b.kind) << " slot " << b.slot << " space " << b.space << " count " << b.count << " size "
         << b.size << " " << b.name << "}";
}
} // namespace qv::plat::gfx

namespace {

class GlslangCompilerTest : public ::testing::Test {
protected:
    CompiledShader compiled(const CompileRequest& r)
    {
        CompiledShader out;
        std::string reason;
        EXPECT_TRUE(compiler.compile(r, out, reason)) << reason;
        return out;
    }
    std::string refusal(const CompileRequest& r)
    {
        CompiledShader out;
        std::string reason;
        EXPECT_FALSE(compiler.compile(r, out, reason));
        return reason;
    }

    GlslangCompiler compiler;
};

TEST_F(GlslangCompilerTest, EachStageReportsTheRegistersItReadsWithConstantBlockSizes)
{
    const struct {
        const char* entry;
        const char* profile;
        ShaderStage stage;
        std::array<uint32_t, 3> threads;
        std::vector<ShaderBinding> bindings;
    } cases[] = {
        {"vs", "vs_5_0", ShaderStage::Vertex, {0, 0, 0}, {binding(BindingKind::ConstantBlock, 0, 0, 1, 80, "Frame")}},
        {"ps",
         "ps_5_0",
         ShaderStage::Pixel,
         {0, 0, 0},
         {binding(BindingKind::ConstantBlock, 3, 1, 1, 32, "Material"),
          binding(BindingKind::Resource, 2, 0, 1, 0, "picture"), binding(BindingKind::Resource, 4, 0, 4, 0, "layers"),
          binding(BindingKind::Resource, 9, 0, 1, 0, "lights"), binding(BindingKind::Sampler, 1, 0, 1, 0, "linearSmp"),
          binding(BindingKind::Sampler, 3, 0, 1, 0, "shadowSmp")}},
        {"cs",
         "cs_5_0",
         ShaderStage::Compute,
         {8, 4, 1},
         {binding(BindingKind::Resource, 9, 0, 1, 0, "lights"), binding(BindingKind::Resource, 10, 0, 1, 0, "raw"),
          binding(BindingKind::ReadWrite, 1, 0, 1, 0, "target"),
          binding(BindingKind::ReadWrite, 2, 0, 1, 0, "counts")}},
    };
    for (const auto& c : cases) {
        const CompiledShader out = compiled(request(sceneText, c.entry, c.profile));
        EXPECT_EQ(out.program.stage, c.stage) << c.entry;
        EXPECT_EQ(out.program.entryPoint, c.entry);
        EXPECT_EQ(registers(out.program.bindings), c.bindings) << c.entry;
        const std::array<uint32_t, 3> threads = {out.program.threadGroup[0], out.program.threadGroup[1],
                                                 out.program.threadGroup[2]};
        EXPECT_EQ(threads, c.threads) << c.entry;
        ASSERT_GT(out.program.spirv.size(), 5u);
        EXPECT_EQ(out.program.spirv[0], 0x07230203u) << "SPIR-V's magic number";
    }
}

TEST_F(GlslangCompilerTest, OpenRegistersTakeTheFirstFreeSlotOfTheirClassAndArraysTheirLength)
{
    const char* text = R"(
float4 loose;
cbuffer Fixed : register(b0) { float4 a; };
Texture2D fixedTex : register(t0);
Texture2D openTex;
Texture2D many[] : register(t0, space2);
Texture2D grid[2][3] : register(t8);
SamplerState openSmp;
AppendStructuredBuffer<uint> found : register(u4);
[numthreads(1, 1, 1)]
void cs(uint3 id : SV_DispatchThreadID)
{
    found.Append(uint(loose.x + a.x + fixedTex[id.xy].x + openTex.SampleLevel(openSmp, 0, 0).x +
                      many[id.x][id.xy].x + grid[1][2][id.xy].x));
}
)";
    EXPECT_EQ(registers(compiled(request(text, "cs", "cs_5_0")).program.bindings),
              std::vector<ShaderBinding>({binding(BindingKind::ConstantBlock, 0, 0, 1, 16, "Fixed"),
                                          binding(BindingKind::ConstantBlock, 1, 0, 1, 16, "$Global"),
                                          binding(BindingKind::Resource, 0, 0, 1, 0, "fixedTex"),
                                          binding(BindingKind::Resource, 1, 0, 1, 0, "openTex"),
                                          binding(BindingKind::Resource, 8, 0, 6, 0, "grid"),
                                          binding(BindingKind::Resource, 0, 2, 0, 0, "many"),
                                          binding(BindingKind::Sampler, 0, 0, 1, 0, "openSmp"),
                                          binding(BindingKind::ReadWrite, 4, 0, 1, 0, "found")}));
}

TEST_F(GlslangCompilerTest, TheBlobIsTheProgramAndTheSameInputGivesTheSameBytes)
{
    const CompiledShader first = compiled(request(sceneText, "ps", "ps_5_0"));
    EXPECT_EQ(first.blob, qv::plat::gfx::encodeShaderProgram(first.program));
    qv::plat::gfx::ShaderProgram read;
    std::string reason;
    ASSERT_TRUE(qv::plat::gfx::decodeShaderProgram(first.blob.data(), first.blob.size(), read, reason)) << reason;
    EXPECT_EQ(read.bindings, first.program.bindings);
    EXPECT_EQ(read.spirv, first.program.spirv);

    // Again, and on several threads at once, with a second compiler: the same bytes.
    std::array<CompiledShader, 4> again;
    std::vector<std::thread> threads;
    for (CompiledShader& out : again)
        threads.emplace_back([&out] {
            std::string why;
            (void)GlslangCompiler().compile(request(sceneText, "ps", "ps_5_0"), out, why);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const CompiledShader& out : again)
        EXPECT_EQ(out.blob, first.blob);
}

TEST_F(GlslangCompilerTest, ABrokenTextFailsWithGlslangsMessages)
{
    const std::string reason = refusal(
        request("float4 ps() : SV_Target\n{\n    return undeclared * 2;\n}\n", "ps", "ps_5_0"));
    EXPECT_NE(reason.find("ERROR: qv:3: 'undeclared' : unknown variable"), std::string::npos) << reason;

    EXPECT_EQ(refusal(request(sceneText, "psMissing", "ps_5_0")), "The text has no entry point \"psMissing\".");
}

TEST_F(GlslangCompilerTest, DefinesAndTheShaderModelReachTheText)
{
    const char* text = R"(
cbuffer Look : register(b2) { float4 shade; };
float4 ps() : SV_Target
{
#if __SHADER_TARGET_MAJOR >= 6
    return shade * LEVEL;
#else
    return LEVEL;
#endif
}
)";
    CompileRequest half = request(text, "ps", "ps_5_0");
    half.defines = {{"LEVEL", "0.5"}};
    CompileRequest quarter = half;
    quarter.defines = {{"LEVEL", "0.25"}};
    const CompiledShader a = compiled(half);
    EXPECT_NE(a.program.spirv, compiled(quarter).program.spirv);
    EXPECT_TRUE(a.program.bindings.empty());

    CompileRequest model6 = half;
    model6.profile = "ps_6_6";
    EXPECT_EQ(registers(compiled(model6).program.bindings),
              std::vector<ShaderBinding>({binding(BindingKind::ConstantBlock, 2, 0, 1, 16, "Look")}));

    EXPECT_NE(refusal(request(text, "ps", "ps_5_0")).find("'LEVEL'"), std::string::npos);
    CompileRequest injected = half;
    injected.defines = {{"LEVEL\nfloat", "1"}};
    EXPECT_EQ(refusal(injected), "The define \"LEVEL\nfloat\" is not a macro name with a one-line value.");
}

TEST_F(GlslangCompilerTest, TheDebugFlagAddsDebugInformation)
{
    CompileRequest plain = request(sceneText, "cs", "cs_5_0");
    CompileRequest debug = plain;
    debug.flags = qv::plat::gfx::compileDebugInfo;
    EXPECT_GT(compiled(debug).program.spirv.size(), compiled(plain).program.spirv.size());
}

TEST_F(GlslangCompilerTest, AProfileOfAnotherStageOrNoneKnownIsRefused)
{
    const struct {
        const char* entry;
        const char* profile;
        const char* reason;
    } cases[] = {
        {"vs", "ps_5_0",
         "The profile \"ps_5_0\" asks for a pixel program, but \"vs\" writes SV_Position, an output of the stages "
         "before the rasteriser."},
        {"ps", "vs_5_0",
         "The profile \"vs_5_0\" asks for a vertex program, but \"ps\" writes SV_Target, an output of pixel programs."},
        {"cs", "vs_5_0",
         "The profile \"vs_5_0\" asks for a vertex program, but \"cs\" declares [numthreads], which only compute "
         "programs take."},
        {"ps", "cs_5_0",
         "The profile \"cs_5_0\" asks for a compute program, but \"ps\" declares no [numthreads], which a compute "
         "program needs."},
        {"ps", "xs_5_0",
         "\"xs_5_0\" is not a profile this compiler knows: it takes vs, ps, gs, hs, ds, cs or lib with shader model "
         "4_0 to 6_9, as in \"ps_5_0\"."},
        {"ps", "ps_3_0",
         "\"ps_3_0\" is not a profile this compiler knows: it takes vs, ps, gs, hs, ds, cs or lib with shader model "
         "4_0 to 6_9, as in \"ps_5_0\"."},
        {"ps", "lib_6_3",
         "The profile \"lib_6_3\" asks for a library of ray-tracing programs, which glslang's HLSL front end does not "
         "build."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(request(sceneText, c.entry, c.profile)), c.reason) << c.entry << " " << c.profile;
}

TEST_F(GlslangCompilerTest, ShaderModelSixFeaturesGlslangDoesNotTakeAreNamed)
{
    const char* rayQuery = R"(
RWStructuredBuffer<uint> o : register(u0);
[numthreads(8, 1, 1)]
void cs(uint3 id : SV_DispatchThreadID)
{
    RayQuery<RAY_FLAG_NONE> q;
    o[id.x] = 1;
}
)";
    const std::string reason = refusal(request(rayQuery, "cs", "cs_6_6"));
    EXPECT_NE(reason.find("'RayQuery' : unknown variable"), std::string::npos) << reason;
    EXPECT_NE(reason.find("NOTE: 'RayQuery' is inline ray queries, of shader model 6.5, which glslang's HLSL front "
                          "end does not take."),
              std::string::npos)
        << reason;

    // glslang's parser stops at a declaration of a type it does not know with a bare
    // "'declaration' : Expected"; the message names the type and its feature.
    const struct {
        const char* declaration;
        const char* line;
        const char* note;
    } declarations[] = {
        {"RaytracingAccelerationStructure scene : register(t0);",
         "ERROR: qv:3: 'RaytracingAccelerationStructure' : declaration of a type glslang's HLSL front end does not "
         "take",
         "NOTE: 'RaytracingAccelerationStructure' is ray-tracing acceleration structures, of shader model 6.3"},
        {"static RayQuery<RAY_FLAG_NONE> query;",
         "ERROR: qv:3: 'RayQuery' : declaration of a type glslang's HLSL front end does not take",
         "NOTE: 'RayQuery' is inline ray queries, of shader model 6.5"},
        {"bool hit(RayDesc ray) { return ray.TMin > 0; }",
         "ERROR: qv:3: 'RayDesc' : declaration of a type glslang's HLSL front end does not take",
         "NOTE: 'RayDesc' is ray descriptions, of shader model 6.3"},
    };
    for (const auto& c : declarations) {
        const std::string text = std::string("RWStructuredBuffer<uint> o : register(u0);\n\n") + c.declaration +
                                 "\n[numthreads(8, 1, 1)]\nvoid cs(uint3 id : SV_DispatchThreadID) { o[id.x] = 1; }\n";
        const std::string why = refusal(request(text.c_str(), "cs", "cs_6_6"));
        EXPECT_NE(why.find(c.line), std::string::npos) << why;
        EXPECT_NE(why.find(c.note), std::string::npos) << why;
        EXPECT_EQ(why.find("'declaration' : Expected"), std::string::npos) << why;
    }

    const char* waveSize = R"(
RWStructuredBuffer<uint> o : register(u0);
[WaveSize(32)] [numthreads(8, 1, 1)]
void cs(uint3 id : SV_DispatchThreadID) { o[id.x] = WaveActiveSum(id.x); }
)";
    const CompiledShader out = compiled(request(waveSize, "cs", "cs_6_6"));
    EXPECT_NE(out.warnings.find("'WaveSize' : unrecognized attribute"), std::string::npos) << out.warnings;
    EXPECT_NE(out.warnings.find("NOTE: 'WaveSize' is the wave size attribute, of shader model 6.6"), std::string::npos)
        << out.warnings;
    EXPECT_TRUE(compiled(request(sceneText, "cs", "cs_6_6")).warnings.empty());
}

TEST_F(GlslangCompilerTest, TheIdentityNamesGlslangsVersion)
{
    const std::string version = "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
                                std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
                                GLSLANG_VERSION_FLAVOR + " ";
    EXPECT_EQ(compiler.identity().rfind(version, 0), 0u) << compiler.identity();
    EXPECT_EQ(compiler.identity(), GlslangCompiler().identity());
}

} // namespace
