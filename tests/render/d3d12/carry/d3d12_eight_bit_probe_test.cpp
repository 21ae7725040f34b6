#include "render/d3d12/carry/d3d12_eight_bit_probe.h"

#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/d3d12/pipelines/d3d12_fixed_states.h"
#include "render/d3d12/pipelines/d3d12_pipeline_rig.h"
#include "render/shaders/shader_compiler_identity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv::test {
namespace {

// The codes of a conversion that rounds v × 255 to the nearest whole number.
std::vector<uint8_t> exactCodes(const std::vector<EightBitProbe>& probes)
{
    std::vector<uint8_t> codes;
    for (const EightBitProbe& p : probes)
        codes.push_back(uint8_t(std::floor(double(p.value) * 255.0 + 0.5)));
    return codes;
}

TEST(EightBitProbeTest, AnExactConversionMatchesTheLastRuleAndAGridOneItsOwn)
{
    const std::vector<EightBitProbe> probes = readbackProbeTable();
    ASSERT_EQ(probes.size(), 16830u);
    RoundingRecord exact = checkReadbackProbes(probes, exactCodes(probes));
    EXPECT_TRUE(exact.measured);
    EXPECT_TRUE(exact.found);
    EXPECT_EQ(exact.family, 32);
    EXPECT_EQ(exact.divisor, 0.0f);
    EXPECT_EQ(exact.text, "");

    // A conversion on a grid of 14 fraction bits, boundaries going up: rule 5.
    std::vector<uint8_t> grid;
    for (const EightBitProbe& p : probes) {
        uint8_t code = 0;
        for (int i = 0; i < 255; ++i) {
            const double g = std::ceil((i + 0.5) / 255.0 * 16384.0) / 16384.0;
            if (double(p.value) >= g)
                code = uint8_t(i + 1);
        }
        grid.push_back(code);
    }
    const RoundingRecord byGrid = checkReadbackProbes(probes, grid);
    EXPECT_TRUE(byGrid.found);
    EXPECT_EQ(byGrid.family, 5);
    EXPECT_EQ(byGrid.divisor, 16384.0f);

    // The table's ends: level 0 is never an upper probe, level 254's upper one is 255; for
    // the rule as it is, the upper probe rounds up and the lower one does not.
    EXPECT_EQ(probes[0].expected, 0);
    EXPECT_EQ(probes[1].expected, 1);
    EXPECT_EQ(probes[509].expected, 255);
    for (size_t k = 1; k < probes.size(); k += 2)
        ASSERT_NE(probes[k].expected, 0) << k;
    for (size_t k = 32 * 510; k < probes.size(); ++k)
        ASSERT_EQ(int(std::floor(probes[k].value * 255.0f + 0.5f)), probes[k].expected) << k;
    // Each grid's upper probe lies on its grid: rule 0 at 512ths, rule 16 at 512ths strictly
    // past the boundary.
    EXPECT_EQ(probes[1].value, 2.0f / 512.0f) << "the first 512th at or past 0.5 / 255";
    EXPECT_EQ(probes[16 * 510 + 1].value, 2.0f / 512.0f);

    const RoundingRecord few = checkReadbackProbes(probes, std::vector<uint8_t>(100));
    EXPECT_FALSE(few.found);
    EXPECT_EQ(few.text, "too few levels read back");
    std::vector<uint8_t> allButOne = exactCodes(probes);
    allButOne.pop_back();
    EXPECT_EQ(checkReadbackProbes(probes, allButOne).text, "too few levels read back") << "even when all agree";
    const RoundingRecord none = checkReadbackProbes(probes, std::vector<uint8_t>(probes.size(), 7));
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.text.rfind("9 bits up ", 0), 0u) << none.text;
    EXPECT_NE(none.text.find("; as it is "), std::string::npos) << none.text;
}

constexpr const char* kProbePrograms = R"(
cbuffer Upscale : register(b1) { float4 upSrc, upDst, upMode, upClamp; };
StructuredBuffer<float> upProbes : register(t90);
float4 vsUpscale(uint id : SV_VertexID) : SV_Position
{ return float4(float(id & 1) * 4 - 1, float(id >> 1) * 4 - 1, 0, 1); }
float4 psProbe(float4 pos : SV_Position) : SV_Target
{
    uint2 at = uint2(pos.xy);
    return float4(upProbes[at.y * uint(upMode.y) + at.x].xxx, 1.0);
}
)";

TEST(EightBitProbeTest, TheGpusCodesAreDrawnReadBackAndJudged)
{
    PipelineRig r;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);
    const auto program = [&](const char* entry, const char* profile) {
        std::vector<uint8_t> code;
        std::string error;
        EXPECT_TRUE(compileShaderText(kProbePrograms, entry, profile, 0, code, error)) << error;
        return r.programs.addProgram(std::move(code), &error);
    };
    const D3D12Program* vertex = program("vsUpscale", "vs_5_0");
    const D3D12Program* pixel = program("psProbe", "ps_5_0");
    D3D12DrawState state{r.rig.gpu, r.pipelines};
    D3D12FixedStates states;
    createFixedStates(r.rig.gpu, states);
    const FixedState fixed = copyFixedState(states);
    EXPECT_EQ(probeEightBitRounding(r.rig.gpu, state, nullptr, pixel, &fixed).text, "no probe program");
    const RoundingRecord result = probeEightBitRounding(r.rig.gpu, state, vertex, pixel, &fixed);
    // Whatever rule lavapipe follows, every step ran: a rule was found, or each rule's first
    // miss is listed, the last the exact one's.
    EXPECT_TRUE(result.measured);
    if (result.found) {
        EXPECT_GE(result.family, 0);
    } else {
        EXPECT_NE(result.text.find("; as it is "), std::string::npos) << result.text;
    }
    EXPECT_EQ(executor->skipped(), 0u);
}

} // namespace
} // namespace qv::test
