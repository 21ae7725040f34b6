// The display-light functions run on the Vulkan executor: the console's eight-bit level of a
// display value under each kind of quantising scale, against the rule in whole numbers.
#include "render/shaders/shader_sources.h"

#include "platform/vulkan_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

using namespace plat::gfx;

// Rows of the probe: the scale each row quantises with; the column x is the value x / 256.
constexpr float kScales[] = {31.0f, -31.0f, 8.0f, -8.0f, 255.0f, 2.0f, -2.0f, 1.5f, -1.5f, 100.7f, 0.0f, 0.25f};
constexpr uint32_t kRows = uint32_t(std::size(kScales));
constexpr uint32_t kColumns = 257;

std::string probeSource()
{
    std::string source = displayLightPrelude();
    source += "static const float kScales[" + std::to_string(kRows) + "] = {";
    for (float scale : kScales)
        source += std::to_string(scale) + ",";
    source += "};\n"
              "float4 vsProbe(uint id : SV_VertexID) : SV_Position {\n"
              "    float2 uv = float2((id << 1) & 2, id & 2);\n"
              "    return float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);\n"
              "}\n"
              "float psProbe(float4 pos : SV_Position) : SV_Target {\n"
              "    return displayLevel(float(uint(pos.x)) / 256.0, kScales[uint(pos.y)]) * 255.0;\n"
              "}\n";
    return source;
}

// The level in whole numbers: a scale a of at least one step quantises d to uint(d * a) of
// s = uint(a) steps and gives (q * 255 + bias) / s, the bias half a step, less one for a
// negative scale (never below a count of 0); otherwise d to the nearest of 255 levels.
uint32_t expectedLevel(float d, float scale)
{
    const float a = std::fabs(scale);
    if (a > 0.5f) {
        const uint32_t s = std::max(uint32_t(a), 1u);
        const int32_t bias = scale > 0.0f ? int32_t(s / 2) : int32_t(s / 2) - 1;
        const int32_t n = std::max(int32_t(uint32_t(d * a) * 255u) + bias, 0);
        return uint32_t(n) / s;
    }
    return uint32_t(std::floor(d * 255.0f + 0.5f));
}

class DisplayLightTest : public plat::gfx::test::VulkanFixture {};

TEST_F(DisplayLightTest, TheLevelOfEveryValueUnderEachScaleIsTheWholeNumberRule)
{
    const std::string source = probeSource();
    const Ref<D3d11Shader> vs = compile(ShaderStage::Vertex, source, "vsProbe");
    const Ref<D3d11Shader> ps = compile(ShaderStage::Pixel, source, "psProbe");
    ASSERT_TRUE(vs && ps);
    const Ref<D3d11Texture2D> levels = texture(kColumns, kRows, DXGI_FORMAT_R32_FLOAT, kBindRenderTarget);
    Ref<D3d11RenderTargetView> target;
    ASSERT_EQ(device->createRenderTargetView(*levels, nullptr, target), Result::Ok);
    context->setRenderTargets(1, std::array{target.get()}.data(), nullptr);
    const D3d11Viewport viewport{0, 0, float(kColumns), float(kRows), 0, 1};
    context->setViewports(1, &viewport);
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    context->setShader(ShaderStage::Vertex, vs.get());
    context->setShader(ShaderStage::Pixel, ps.get());
    context->draw(3, 0);

    const std::vector<uint8_t> bytes = readBack(*levels);
    ASSERT_EQ(bytes.size(), size_t(kColumns) * kRows * 4);
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t x = 0; x < kColumns; ++x) {
            float value = 0.0f;
            std::memcpy(&value, bytes.data() + (size_t(row) * kColumns + x) * 4, 4);
            const float d = std::min(float(x) / 256.0f, 1.0f);
            ASSERT_EQ(std::lround(value), long(expectedLevel(d, kScales[row])))
                << "the value " << x << "/256 under the scale " << kScales[row];
        }
}

} // namespace
} // namespace qv
