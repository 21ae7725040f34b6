#pragma once
// A device layer with programs and pipelines for the pipeline and draw-state tests: a
// vertex, a pixel and a compute program compiled once for the test program, named as the
// program log would name them (or left unnamed), and the root signature made.

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/shaders/shader_compiler_identity.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv::test {

inline const char* const kSource = "cbuffer Tint : register(b3) { float4 tint; };\n"
                                   "Texture2D picture : register(t2);\n"
                                   "SamplerState smp : register(s1);\n"
                                   "float4 vs(uint id : SV_VertexID) : SV_Position\n"
                                   "{ return float4(float(id & 1) * 4 - 1, float(id >> 1) * 4 - 1, 0, 1); }\n"
                                   "float4 ps(float4 p : SV_Position) : SV_Target { return tint * picture.Sample(smp, "
                                   "p.xy); }\n"
                                   "RWTexture2D<float4> target : register(u0);\n"
                                   "[numthreads(8, 8, 1)] void cs(uint3 id : SV_DispatchThreadID) { target[id.xy] = "
                                   "tint * picture.Load(int3(id.xy, 0)); }\n";

// Compiled once for the whole test program.
inline std::vector<uint8_t> compiled(const std::string& entry, const std::string& target)
{
    static const std::map<std::string, std::vector<uint8_t>> programs = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        const char* const table[][2] = {{"vs", "vs_5_0"}, {"ps", "ps_5_0"}, {"cs", "cs_5_0"}};
        for (const auto& p : table) {
            std::string error;
            EXPECT_TRUE(compileShaderText(kSource, p[0], p[1], 0, out[std::string(p[0]) + p[1]], error)) << error;
        }
        return out;
    }();
    return programs.at(entry + target);
}

// A device layer with its programs and pipelines: vertex, pixel and compute programs
// named as the program log would name them (or left unnamed), and the root signature.
class PipelineRig {
public:
    explicit PipelineRig(bool named = true) : rig(false), pipelines(rig.gpu, programs)
    {
        programs.setNameHook([this, named](const ProgramDigest& digest) {
            const auto found = names.find(digest.lanes[0]);
            return named && found != names.end() ? found->second : std::string();
        });
        vertex = add("vs", "vs_5_0", "test/vs/vs_5_0/dxbc");
        pixel = add("ps", "ps_5_0", "test/ps/ps_5_0/dxbc");
        compute = add("cs", "cs_5_0", "test/cs/cs_5_0/dxbc");
        std::string error;
        EXPECT_TRUE(pipelines.createRootSignature(&error)) << error;
    }
    const D3D12Program* add(const std::string& entry, const std::string& target, const std::string& name)
    {
        std::vector<uint8_t> code = compiled(entry, target);
        names[programDigest(code).lanes[0]] = name;
        store[name] = code;
        std::string error;
        const D3D12Program* program = programs.addProgram(std::move(code), &error);
        EXPECT_NE(program, nullptr) << error;
        return program;
    }
    D3D12PipelineDesc desc(uint32_t samples = 1) const
    {
        D3D12PipelineDesc d;
        d.vertexProgram = vertex->id;
        d.pixelProgram = pixel->id;
        d.raster.FillMode = D3D12_FILL_MODE_SOLID;
        d.raster.CullMode = D3D12_CULL_MODE_NONE;
        d.raster.DepthClipEnable = TRUE;
        for (D3D12_RENDER_TARGET_BLEND_DESC& t : d.blend.RenderTarget)
            t = {FALSE,
                 FALSE,
                 D3D12_BLEND_ONE,
                 D3D12_BLEND_ZERO,
                 D3D12_BLEND_OP_ADD,
                 D3D12_BLEND_ONE,
                 D3D12_BLEND_ZERO,
                 D3D12_BLEND_OP_ADD,
                 D3D12_LOGIC_OP_NOOP,
                 0xF};
        d.targetCount = 1;
        d.targetFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        d.sampleCount = samples;
        return d;
    }
    ProgramLookup lookup()
    {
        return [this](const std::string& name, std::vector<uint8_t>& code) {
            const auto found = store.find(name);
            if (found == store.end())
                return false;
            code = found->second;
            return true;
        };
    }
    PipelineListEntry listed(const D3D12PipelineDesc& d, float ms = 1.0f) const
    {
        PipelineListEntry e;
        e.names = {vertex->name, pixel->name};
        e.description = writePipelineDesc(d, nullptr);
        e.day = pipelineDay();
        e.makeMs = ms;
        return e;
    }
    // Waits until every worker of the warm-up has ended.
    void waitForWarm()
    {
        const auto& shared = pipelines.warm().shared();
        ASSERT_TRUE(shared);
        std::unique_lock lock(shared->lock);
        shared->finished.wait(lock, [&] { return shared->done; });
    }

    D3D12GpuRig rig;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    std::map<uint64_t, std::string> names;
    std::map<std::string, std::vector<uint8_t>> store;
    const D3D12Program* vertex = nullptr;
    const D3D12Program* pixel = nullptr;
    const D3D12Program* compute = nullptr;
};

} // namespace qv::test
