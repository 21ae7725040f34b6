#pragma once
// Runs a compute program of the lighting sources on lavapipe through the executor: its
// inputs as float4 lists at t0 and t127, its outputs as a list of words at u0 and u1.

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/d3d12/device/d3d12_structure_rig.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/d3d12/rays/soft_ray_tree.h"
#include "render/model_pass/model_frame.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"
#include "render/shaders/shader_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

using Rows = std::vector<std::array<float, 4>>;

class PathLightingRig {
public:
    PathLightingRig()
        : rig(D3D12_RAYTRACING_TIER_1_1, 0x66, true), pipelines(rig.gpu, programs), state(rig.gpu, pipelines)
    {
        std::string error;
        opened = plat::gfx::VulkanD3d12Executor::open(executor, error) && pipelines.createRootSignature(&error);
        failure = error;
    }

    // The named shader texts, then the program's own text.
    const D3D12Program* compile(const std::vector<const char*>& texts, const std::string& own, const char* entry)
    {
        std::string source;
        for (const char* t : texts)
            source += std::string(shaderText(t)) + "\n";
        return program(source + own, entry);
    }

    // The source's program for the entry, compiled and made once per rig as the renderer
    // makes each of its programs once: later asks give the same program.
    const D3D12Program* program(const std::string& source, const char* entry)
    {
        std::string key = std::string(entry) + "\n" + source;
        if (const auto found = made_.find(key); found != made_.end())
            return found->second;
        std::vector<uint8_t> code;
        if (!compileShaderText(source, entry, "cs_5_0", 0, code, failure))
            return nullptr;
        const D3D12Program* made = programs.addProgram(std::move(code), &failure);
        if (made)
            made_.emplace(std::move(key), made);
        return made;
    }

    // An input list bound at slot t (0 or 127).
    bool input(uint32_t slot, const Rows& rows)
    {
        inputs_.push_back(std::make_unique<Input>());
        Input& in = *inputs_.back();
        if (!stage(in.view, rows.data(), rows.size()))
            return false;
        state.textures[slot] = &in.view;
        return true;
    }

    // A list of float4 rows staged for the work into a view of the caller's, as the
    // frame's ring stages its arrays.
    bool stage(D3D12Texture& view, const void* rows, size_t count)
    {
        inputs_.push_back(std::make_unique<Input>());
        Input& in = *inputs_.back();
        const uint64_t bytes = std::max<size_t>(count, 1) * 16;
        in.host = rig.gpu.createUploadBuffer(bytes, &failure);
        if (!in.host.resource || !in.host.mapped)
            return false;
        std::memcpy(in.host.mapped, rows, count * 16);
        return rig.gpu.makeBufferView(view, in.host.resource.Get(), 0, uint32_t(bytes / 16), 16);
    }

    // A constant block at b-slot, its own upload for every call so that each dispatch
    // recorded keeps the block it was given.
    bool constants(uint32_t slot, const void* bytes, size_t size)
    {
        inputs_.push_back(std::make_unique<Input>());
        Input& in = *inputs_.back();
        in.host = rig.gpu.createUploadBuffer((size + 255) / 256 * 256, &failure);
        if (!in.host.resource || !in.host.mapped)
            return false;
        std::memcpy(in.host.mapped, bytes, size);
        state.constants[slot] = in.host.resource->GetGPUVirtualAddress();
        return true;
    }

    // A list of words at u-slot.
    bool output(uint32_t slot, size_t words)
    {
        outputs_[slot].words = words;
        return rig.gpu.createGpuBuffer(outputs_[slot].buffer, words * 4, 4, true, &failure) &&
               (state.unordered[slot] = &outputs_[slot].buffer, true);
    }

    // The list at u-slot, for a later work to read.
    D3D12Texture& outputBuffer(uint32_t slot) { return outputs_[slot].buffer; }

    bool dispatch(const D3D12Program* program, uint32_t x, uint32_t y = 1)
    {
        if (!listOpen_) {
            rig.gpu.openCommandList();
            listOpen_ = true;
        }
        return state.dispatchCompute(program, x, y, 1);
    }

    // Runs what was recorded and reads the u-slot's words back.
    std::vector<uint32_t> read(uint32_t slot)
    {
        Output& out = outputs_[slot];
        D3D12HostBuffer readback = rig.gpu.createReadbackBuffer(out.words * 4, &failure);
        if (!readback.resource)
            return {};
        if (!listOpen_)
            rig.gpu.openCommandList();
        listOpen_ = false;
        rig.gpu.copyBufferToHost(readback, 0, out.buffer, 0, out.words * 4);
        rig.run();
        const std::vector<uint8_t> bytes = rig.read(readback, out.words * 4);
        std::vector<uint32_t> words(out.words);
        std::memcpy(words.data(), bytes.data(), std::min(bytes.size(), words.size() * 4));
        return words;
    }

    // Runs what was recorded and reads a four-float texture back, row by row (the copy's
    // rows a whole number of the device's pitch apart).
    std::vector<std::array<float, 4>> readTexels(D3D12Texture& texture, uint32_t width, uint32_t height)
    {
        const size_t pitch = (size_t(width) * 16 + D3D12_TEXTURE_DATA_PITCH_ALIGNMENT - 1) /
                             D3D12_TEXTURE_DATA_PITCH_ALIGNMENT * D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
        D3D12HostBuffer host = rig.gpu.createReadbackBuffer(pitch * height, &failure);
        if (!host.resource)
            return {};
        rig.gpu.copyTextureToHost(host, texture, uint32_t(pitch), 0);
        rig.run();
        listOpen_ = false;
        const std::vector<uint8_t> bytes = rig.read(host, pitch * height);
        if (bytes.size() < pitch * height)
            return {};
        std::vector<std::array<float, 4>> texels(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&texels[size_t(y) * width], &bytes[y * pitch], size_t(width) * 16);
        return texels;
    }

    std::vector<float> readFloats(uint32_t slot)
    {
        const std::vector<uint32_t> words = read(slot);
        std::vector<float> out(words.size());
        std::memcpy(out.data(), words.data(), words.size() * 4);
        return out;
    }

    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    bool opened = false;
    std::string failure;
    StructureRig rig;
    D3D12Programs programs;
    D3D12Pipelines pipelines;
    D3D12DrawState state;
    std::unique_ptr<plat::gfx::D3d12ExecutorScope> scope()
    {
        return std::make_unique<plat::gfx::D3d12ExecutorScope>(rig.softDevice(), *executor);
    }

private:
    struct Input {
        D3D12HostBuffer host;
        D3D12Texture view;
    };
    struct Output {
        D3D12Texture buffer;
        size_t words = 0;
    };
    std::vector<std::unique_ptr<Input>> inputs_;
    std::array<Output, 4> outputs_;
    std::map<std::string, const D3D12Program*> made_;
    bool listOpen_ = false;
};

// The model programs, as the renderer builds them for this compiler, and a probe of the
// test's after them when given.
inline const D3D12Program* modelProgram(PathLightingRig& rig, const char* entry, const char* probe = "")
{
    return rig.program(buildShaderSources(8) + probe, entry);
}

// A probe of the model programs run once (one group) over the frame block with a tree the
// walk takes bound at `slot` (the world's at t79, the forest's at t77) beside an empty tree
// of the models, and its `lanes` float4 written at u2; the slot is emptied after.
inline std::vector<float> walkedProbe(PathLightingRig& rig, const D3D12Program* probe, const ModelFrame& block,
                                      uint32_t slot, D3D12Texture* tree, uint32_t lanes)
{
    EXPECT_TRUE(rig.input(127, SoftRayTree().pack())) << rig.failure;
    rig.state.textures[slot] = tree;
    EXPECT_TRUE(rig.constants(4, &block, sizeof block) && rig.output(2, lanes * 4)) << rig.failure;
    EXPECT_TRUE(rig.dispatch(probe, 1)) << rig.failure;
    std::vector<float> out = rig.readFloats(2);
    EXPECT_EQ(rig.executor->skipped(), 0u);
    rig.state.textures[slot] = nullptr;
    return out;
}

// A probe of the model programs' occlusion by ray (csAoAt, two threads) at world points
// (mfLight rows 2i) of normals there (rows 2i + 1), both from the eye and turned into view
// space as the pixel program finds them; the share left open goes to u2.
constexpr const char* kOcclusionAtPoints = R"(
RWStructuredBuffer<float4> uAsked : register(u2);
[numthreads(2, 1, 1)] void csAoAt(uint3 id : SV_DispatchThreadID)
{
    float3 q = mfLight[id.x * 2u].xyz - mfRt4.xyz;
    float3 m = mfLight[id.x * 2u + 1u].xyz;
    float3 p = float3(dot(q, mfR0.xyz), dot(q, mfR1.xyz), dot(q, mfR2.xyz));
    float3 n = float3(dot(m, mfR0.xyz), dot(m, mfR1.xyz), dot(m, mfR2.xyz));
    uAsked[id.x] = float4(aoTraced(p, n, 0.3, 0.7), 0.0, 0.0, 1.0);
}
)";

// The view from the camera straight down, 90 degrees wide: its x along x, its rows along z.
inline ModelFrame lookingDown()
{
    ModelFrame block;
    block.mfR0 = {1, 0, 0, 0};
    block.mfR1 = {0, 0, 1, 0};
    block.mfR2 = {0, -1, 0, 0};
    block.mfProj = {1, 1, 0, 0};
    block.mfDepth = {0, 0, 1, 0};
    return block;
}

constexpr uint32_t kGrey = 0xFFCCCCCCu; // albedo 0.8, rough

inline std::array<float, 3> unit(float x, float y, float z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

// The irradiance (red) toward a normal of the shaders' down-positive frame from one probe
// of a list of probe slices (74 rows each), its nine coefficients stored with y negated.
inline float probeIrradiance(const std::vector<float>& rows, size_t slice, int probe, const std::array<float, 3>& n)
{
    const float x = n[0], y = -n[1], z = n[2];
    const float b[9] = {0.282095f,
                        0.488603f * y,
                        0.488603f * z,
                        0.488603f * x,
                        1.092548f * x * y,
                        1.092548f * y * z,
                        0.315392f * (3 * z * z - 1),
                        1.092548f * x * z,
                        0.546274f * (x * x - y * y)};
    float e = 0;
    for (size_t k = 0; k < 9; ++k)
        e += rows[(slice * 74 + size_t(probe) * 9 + k) * 4] * b[k];
    return e;
}

// An axis-aligned box as twelve triangles.
inline void addBox(SoftRayTree& tree, const std::array<float, 3>& low, const std::array<float, 3>& high, uint32_t tag,
                   uint32_t look)
{
    std::vector<float> p;
    for (int corner = 0; corner < 8; ++corner)
        for (int a = 0; a < 3; ++a)
            p.push_back((corner >> a) & 1 ? high[size_t(a)] : low[size_t(a)]);
    tree.addMesh(
        p, {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5},
        tag, look);
}

// A box 1 unit high, 1 along x and 3 along z, on a plane 5 units below the camera.
inline Rows boxOnAPlane()
{
    SoftRayTree tree;
    tree.addMesh({-8, -5, -8, 8, -5, -8, 8, -5, 8, -8, -5, -8, 8, -5, 8, -8, -5, 8}, {}, 1, kGrey);
    addBox(tree, {-0.5f, -5, -1.5f}, {0.5f, -4, 1.5f}, 2, kGrey);
    return tree.pack();
}

// One lamp 1.5 units above the plane beside the box: its place and reach, no face, no near
// distance, its reach window, its weight, its colour and kind, no rectangle.
inline const Rows kBesideTheBox = {{1.5f, -3.5f, 0, 20}, {0, 0, 0, 0},    {0, 0, 0, 0}, {0, 0, 0, 1.0f / 400},
                                   {1, -1, 0, 0},        {20, 20, 20, 1}, {0, 0, 0, 0}};

// The lamp beside the box, in the lights' grid of one cell.
inline bool oneLamp(PathLightingRig& rig, ModelFrame& block, const Rows& lamp = kBesideTheBox)
{
    block.mfLightGrid0 = {-10, -10, 20, 1};
    block.mfLightGrid1 = {1, 0, 0, 1};
    return rig.input(57, lamp) && rig.input(58, Rows{{0, 1, 0, 0}}) && rig.input(59, Rows{{0, 0, 0, 0}});
}

// The surfaces a camera sees, as the surfaces pass keeps them: a fixture made by tracing
// the eye's rays into the same tree (the G-buffer's two words, the view depth).
inline constexpr const char* kSurfaces = R"(
RWTexture2D<uint4> uA : register(u0);
RWTexture2D<uint4> uB : register(u1);
RWTexture2D<float> uZ : register(u2);
[numthreads(8, 8, 1)] void csSurfaces(uint3 id : SV_DispatchThreadID)
{
    float3 d = ptEyeDirection(float2(id.xy));
    RtHit h = rtTrace(float3(0.0, 0.0, 0.0), d, 1e30);
    float3 p = d * h.distance;
    uA[id.xy] = uint4(ptOctEncode(h.normal, 16u), ptOctEncode(h.normal, 16u),
                      ptBytes(float4(sqrt(h.albedo), 0.0)), ptBytes(float4(h.rough, 1.0, 0.0, 0.0)));
    uB[id.xy] = uint4(ptBytes(float4(0.2, 0.2, 0.2, 0.0)), 0u, 127u, ptOctEncode(h.normal, 12u));
    uZ[id.xy] = h.hit ? dot(mfR2.xyz, p) * ptMetres() : kGiFar;
}
)";

// The path tracer's surfaces, its first pass and its bounces over the box on its plane
// under one lamp and no sun, drawn into a 32 × 32 picture: the path light's texels.
inline constexpr uint32_t kPathSize = 32;
inline constexpr uint32_t kPathFlags = 3u | 8192u | 64u | 512u; // three bounces, no sun, MIS, RIS

// Readies the frame's lights in the block for ReSTIR DI and gives their reservoirs.
using PathLights = std::function<D3D12Texture*(ModelFrame& block)>;

inline std::vector<std::array<float, 4>> pathPicture(PathLightingRig& rig, const char* firstEntry,
                                                     const char* bounceEntry, uint32_t groupWidth, uint32_t flags,
                                                     uint32_t frame, const Rows& scene = boxOnAPlane(),
                                                     const Rows& lamp = kBesideTheBox, bool hitDistances = false,
                                                     const PathLights& lights = {})
{
    const D3D12Program* surfaces = modelProgram(rig, "csSurfaces", kSurfaces);
    const D3D12Program* first = modelProgram(rig, firstEntry);
    const D3D12Program* bounces = modelProgram(rig, bounceEntry);
    EXPECT_TRUE(surfaces && first && bounces) << rig.failure;
    EXPECT_TRUE(rig.input(127, scene)) << rig.failure;
    if (!(surfaces && first && bounces))
        return {};
    const auto target = [&](DXGI_FORMAT format, D3D12Texture& out) {
        D3D12TextureDesc desc;
        desc.width = kPathSize;
        desc.height = kPathSize;
        desc.format = format;
        desc.shaderView = true;
        desc.unordered = true;
        return rig.rig.gpu.createCommittedTexture(desc, out, &rig.failure);
    };
    D3D12Texture a, b, z, kept, light, normal, air, hit;
    EXPECT_TRUE(target(DXGI_FORMAT_R32G32B32A32_UINT, a) && target(DXGI_FORMAT_R32G32B32A32_UINT, b) &&
                target(DXGI_FORMAT_R32_FLOAT, z) && target(DXGI_FORMAT_R32G32B32A32_UINT, kept) &&
                target(DXGI_FORMAT_R32G32B32A32_FLOAT, light) && target(DXGI_FORMAT_R16G16B16A16_FLOAT, normal) &&
                target(DXGI_FORMAT_R16G16B16A16_FLOAT, air) && target(DXGI_FORMAT_R32G32B32A32_FLOAT, hit))
        << rig.failure;

    ModelFrame block = lookingDown();
    EXPECT_TRUE(oneLamp(rig, block, lamp)) << rig.failure;
    block.mfViewport = {0, 0, float(kPathSize), float(kPathSize)};
    block.mfShow = {0, 1, 0, 0};
    block.mfNrd = {3, 0.1f, 20, float(frame)};
    block.mfDbg = {0, 0, 0, float(flags)};
    D3D12DrawState& s = rig.state;
    // The frame's lights readied for ReSTIR DI when the caller asks: their reservoirs
    // are the first pass's at u2.
    D3D12Texture* reservoirs = lights ? lights(block) : nullptr;
    EXPECT_TRUE(rig.constants(4, &block, sizeof block)) << rig.failure;
    rig.rig.gpu.openCommandList();
    s.unordered[0] = &a;
    s.unordered[1] = &b;
    s.unordered[2] = &z;
    EXPECT_TRUE(s.dispatchCompute(surfaces, kPathSize / 8, kPathSize / 8, 1)) << rig.failure;
    s.unordered[0] = nullptr;
    s.unordered[1] = &kept;
    s.unordered[2] = reservoirs;
    s.textures[62] = &z;
    s.textures[74] = &a;
    s.textures[75] = &b;
    const uint32_t groups = kPathSize / groupWidth;
    EXPECT_TRUE(s.dispatchCompute(first, groups, kPathSize / 8, 1)) << rig.failure;
    s.textures[88] = &kept;
    s.unordered[0] = &light;
    s.unordered[1] = &normal;
    s.unordered[2] = &air;
    s.unordered[3] = &hit;
    EXPECT_TRUE(s.dispatchCompute(bounces, groups, kPathSize / 8, 1)) << rig.failure;
    std::fill(std::begin(s.unordered), std::end(s.unordered), nullptr);
    std::vector<std::array<float, 4>> texels = rig.readTexels(hitDistances ? hit : light, kPathSize, kPathSize);
    EXPECT_EQ(texels.size(), size_t(kPathSize) * kPathSize) << rig.failure;
    EXPECT_EQ(rig.executor->skipped(), 0u);
    return texels;
}

} // namespace qv::test
