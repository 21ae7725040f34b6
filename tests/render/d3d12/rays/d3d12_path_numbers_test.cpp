#include "render/d3d12/rays/d3d12_path_numbers.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/d3d12/device/d3d12_structure_rig.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_pipelines.h"
#include "render/d3d12/pipelines/d3d12_programs.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace qv {
namespace {

TEST(PathNumbersTest, FourFramesLeaveEachPixelOfABlockOutOnce)
{
    for (uint32_t quad = 0; quad < 3; ++quad) {
        std::map<std::pair<uint32_t, uint32_t>, int> leftOut;
        for (uint32_t frame = quad * 4; frame < quad * 4 + 4; ++frame) {
            std::set<std::pair<uint32_t, uint32_t>> covered;
            for (uint32_t t = 0; t < 128; ++t) {
                const PathSubPixel p = ptSubPixel(1, 2, t, frame);
                EXPECT_TRUE(covered.insert({p.x, p.y}).second) << "a pixel taken twice";
                if (!p.traced)
                    ++leftOut[{p.x, p.y}];
            }
            EXPECT_EQ(covered.size(), 128u);            // the group's 16 x 8 pixels
            EXPECT_EQ(covered.begin()->first, 16u);     // group x 1
            EXPECT_EQ(covered.begin()->second % 8, 0u); // group y 2
        }
        EXPECT_EQ(leftOut.size(), 128u);
        for (const auto& [pixel, times] : leftOut)
            EXPECT_EQ(times, 1);
    }
}

TEST(PathNumbersTest, NormalsAndEmissionRoundTrip)
{
    for (const std::array<float, 3>& n :
         {std::array<float, 3>{0, 1, 0}, {0.6f, -0.8f, 0}, {0.3f, 0.4f, -0.866f}, {-0.57735f, -0.57735f, -0.57735f}}) {
        const std::array<float, 3> back = ptOctDecode(ptOctEncode(n, 16), 16);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], n[i], 0.0005f);
        const std::array<float, 3> coarse = ptOctDecode(ptOctEncode(n, 12), 12);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(coarse[i], n[i], 0.005f);
    }
    for (const std::array<float, 3>& c :
         {std::array<float, 3>{1, 0.5f, 0.25f}, {65408, 0, 3}, {0.001f, 0.002f, 0}, {100000, 1, 1}}) {
        const std::array<float, 3> back = ptUnpackEmission(ptPackEmission(c));
        const float largest = std::min(65408.0f, std::max({c[0], c[1], c[2]}));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], std::min(c[i], 65408.0f), largest / 511.0f);
    }
    EXPECT_EQ(ptPackEmission({0, 0, 0}) & 0x07FFFFFFu, 0u);
}

TEST(PathNumbersTest, LobeSharesAndTheFirstSurfacesLobes)
{
    EXPECT_EQ(ptLobeShares({0, 0, 0}), (std::array<float, 3>{})); // no lobe: the path ends
    // A tiny but present lobe is sampled with about 0.05 at least.
    const std::array<float, 3> tiny = ptLobeShares({1.0f, 0.00001f, 0.0f});
    EXPECT_NEAR(tiny[1], 0.05f / 1.05f, 1e-6f);
    EXPECT_EQ(tiny[2], 0.0f);
    // A rough-only surface keeps its diffuse share within 0.25 to 0.75.
    EXPECT_FLOAT_EQ(ptFirstLobes({0.95f, 0.05f, 0.0f}, false, false)[0], 0.75f);
    EXPECT_FLOAT_EQ(ptFirstLobes({0.1f, 0.6f, 0.3f}, false, false)[0], 0.25f);
    // Mirror-like specular: it sums to 1 alone, the diffuse and coat to 1 among themselves.
    const std::array<float, 3> split = ptFirstLobes({0.5f, 0.3f, 0.2f}, true, false);
    EXPECT_FLOAT_EQ(split[1], 1.0f);
    EXPECT_FLOAT_EQ(split[0] + split[2], 1.0f);
    EXPECT_FLOAT_EQ(split[0], 0.5f / 0.7f);
    // Only a mirror-like specular: layer 0 has nothing.
    EXPECT_EQ(ptFirstLobes({0, 1, 0}, true, false), (std::array<float, 3>{0, 1, 0}));
}

TEST(PathNumbersTest, TheGridSamplersStrata)
{
    for (uint32_t k = 0; k < 8; ++k) {
        const PathLampPick pick = lampStratum(k, 0.99f, 8, 20);
        EXPECT_FLOAT_EQ(pick.factor, 2.5f);
        EXPECT_EQ(pick.entry, uint32_t(std::floor((k + 0.99f) * 2.5f)));
        EXPECT_GE(pick.entry, uint32_t(std::floor(k * 2.5f)));
    }
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(lampStratum(k, 0.5f, 8, 3).entry, k);
    EXPECT_FLOAT_EQ(lampStratum(0, 0.5f, 8, 3).factor, 1.0f);
    // Five emitters, two candidates: the first always, then one of the other four.
    EXPECT_EQ(emitterStratum(0, 0.9f, 2, 5).entry, 0u);
    EXPECT_FLOAT_EQ(emitterStratum(0, 0.9f, 2, 5).factor, 1.0f);
    EXPECT_EQ(emitterStratum(1, 0.0f, 2, 5).entry, 1u);
    EXPECT_EQ(emitterStratum(1, 0.99f, 2, 5).entry, 4u);
    EXPECT_FLOAT_EQ(emitterStratum(1, 0.5f, 2, 5).factor, 4.0f);
}

// The programs' copy run on lavapipe: a probe writes each function's result for 128 threads.
constexpr const char* kProbe = R"(
RWStructuredBuffer<uint> uOut : register(u0);
[numthreads(128, 1, 1)] void csProbe(uint3 id : SV_DispatchThreadID)
{
    uint i = id.x;
    uint o = i * 8u;
    uOut[o] = lowbias32(i * 7919u);
    float2 n = giNoise(uint2(i, i * 3u), i + 5u, i % 7u);
    uOut[o + 1u] = asuint(n.x);
    uOut[o + 2u] = asuint(n.y);
    uint3 s = ptSubPixel(uint2(i % 3u, (i / 3u) % 2u), i, i % 8u);
    uOut[o + 3u] = s.x | (s.y << 12) | (s.z << 24);
    uOut[o + 4u] = asuint(ptLobeDither(uint2(i, i / 5u), i));
    uOut[o + 5u] = ptOctEncode(float3(float(i % 5u) - 2.0, float(i % 3u) - 1.0, float(i % 7u) - 3.5), 16u);
    uOut[o + 6u] = ptPackEmission(float3(float(i) * 3.75, float(i) * 0.5, 1024.0 / float(i + 1u)));
    uOut[o + 7u] = asuint(lampStratum(i % 8u, n.x, 8u, 20u).x);
}
)";

TEST(PathNumbersTest, TheProgramsArithmeticIsTheHosts)
{
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string error;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, error)) << error;
    test::StructureRig rig(D3D12_RAYTRACING_TIER_1_1, 0x66, true);
    D3D12Programs programs;
    D3D12Pipelines pipelines(rig.gpu, programs);
    ASSERT_TRUE(pipelines.createRootSignature(&error)) << error;
    D3D12DrawState state(rig.gpu, pipelines);
    std::vector<uint8_t> code;
    ASSERT_TRUE(compileShaderText(std::string(shaderText("lowbias32")) + std::string(shaderText("brdf")) +
                                      std::string(shaderText("path_material")) + kProbe,
                                  "csProbe", "cs_5_0", 0, code, error))
        << error;
    const D3D12Program* probe = programs.addProgram(std::move(code), &error);
    ASSERT_NE(probe, nullptr) << error;

    constexpr size_t kWords = 128 * 8;
    plat::gfx::D3d12ExecutorScope scope(rig.softDevice(), *executor);
    D3D12Texture out;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(out, kWords * 4, 4, true, &error)) << error;
    rig.gpu.openCommandList();
    state.unordered[0] = &out;
    ASSERT_TRUE(state.dispatchCompute(probe, 1, 1, 1)) << error;
    state.unordered[0] = nullptr;
    D3D12HostBuffer readback = rig.gpu.createReadbackBuffer(kWords * 4, &error);
    ASSERT_TRUE(readback.resource) << error;
    rig.gpu.copyBufferToHost(readback, 0, out, 0, kWords * 4);
    rig.run();
    const std::vector<uint8_t> bytes = rig.read(readback, kWords * 4);
    std::vector<uint32_t> words(kWords);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    ASSERT_EQ(executor->skipped(), 0u);

    const auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (uint32_t i = 0; i < 128; ++i) {
        SCOPED_TRACE(i);
        const uint32_t* w = &words[i * 8];
        EXPECT_EQ(w[0], giHash(i * 7919u));
        const std::array<float, 2> n = giNoise(i, i * 3, i + 5, i % 7);
        EXPECT_EQ(w[1], bits(n[0]));
        EXPECT_EQ(w[2], bits(n[1]));
        const PathSubPixel s = ptSubPixel(i % 3, (i / 3) % 2, i, i % 8);
        EXPECT_EQ(w[3], s.x | (s.y << 12) | (uint32_t(s.traced) << 24));
        EXPECT_EQ(w[4], bits(ptLobeDither(i, i / 5, i)));
        const uint32_t oct = ptOctEncode({float(i % 5) - 2.0f, float(i % 3) - 1.0f, float(i % 7) - 3.5f}, 16);
        EXPECT_LE(std::abs(int32_t(w[5] & 0xFFFF) - int32_t(oct & 0xFFFF)), 1);
        EXPECT_LE(std::abs(int32_t(w[5] >> 16) - int32_t(oct >> 16)), 1);
        const std::array<float, 3> emitted = ptUnpackEmission(w[6]);
        const std::array<float, 3> hosts = ptUnpackEmission(
            ptPackEmission({float(i) * 3.75f, float(i) * 0.5f, 1024.0f / float(i + 1)}));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(emitted[c], hosts[c], std::max({hosts[0], hosts[1], hosts[2]}) / 256.0f);
        EXPECT_EQ(w[7], bits(float(lampStratum(i % 8, n[0], 8, 20).entry)));
    }
}

} // namespace
} // namespace qv
