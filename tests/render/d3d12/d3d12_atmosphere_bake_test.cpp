// The atmosphere's bake programs through the executor: the transmittance table the GPU draws
// is the host model's table, the sky table holds the host model's sky radiance at each
// texel's elevation and azimuth from the sun, and the aerial table the light and the
// transmittance the host's haze samples give out to each slice's distance; read back by the
// air seen between the eye and a point, the host's haze out to that point.
#include "d3d12_renderer_rig.h"

#include "world/atmosphere/atmo_model_block.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"
#include "world/atmosphere/air_table.h"
#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/sky_table.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kAltitude = 300.0f;
constexpr float kSunElevation = 25.0f;
constexpr float kMetresPerUnit = 0.2f;
// The sun's bearing in the world (x over z), turned off the tables' azimuth 0.
constexpr float kSunAcross[2] = {0.3f, 0.95393920f};

// The air seen from the eye toward each asked point (xyz from the eye, world units, y down):
// texel (i, 0) its light, (i, 1) what it lets through.
constexpr const char* kAirSeenProbe = R"(
cbuffer Asked : register(b0) {
    float4 asked[16];
};
RWTexture2D<float4> uSeen : register(u0);
[numthreads(16, 1, 1)] void csAirSeen(uint3 id : SV_DispatchThreadID)
{
    float3 light;
    float3 through;
    atmoAirSeen(asked[id.x].xyz, light, through);
    uSeen[uint2(id.x, 0)] = float4(light, 1.0);
    uSeen[uint2(id.x, 1)] = float4(through, 1.0);
}
)";

class D3D12AtmosphereBakeTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        RendererOptions options = D3D12HubProbe::planes(*impl).options();
        options.skyMode = SkyMode::physical;
        D3D12HubProbe::planes(*impl).setOptions(options);

        model.params.sunElevation = kSunElevation;
        model.derive();
        model.buildTransmittance();
        AtmoStage& sky = D3D12HubProbe::resolve(*impl).atmosphere;
        sky.options = &D3D12HubProbe::planes(*impl).options();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        AtmoConstants& k = sky.constants;
        k = atmoBlockOf(model, kAltitude, kMetresPerUnit);
        // The sun turned off the table's azimuth 0: the tables are made about the sun.
        const float e = kSunElevation * kPi / 180.0f;
        k.atmoSun = {kSunAcross[0] * std::cos(e), -std::sin(e), kSunAcross[1] * std::cos(e), 1.0f};
        horizon = k.atmoSurface[1];
        D3D12HubProbe::gpu(*impl).openCommandList();
        ASSERT_TRUE(impl->updateAtmosphereTables()) << D3D12HubProbe::atmosphere(*impl).reason;
        ASSERT_EQ(D3D12HubProbe::atmosphere(*impl).refused, 0u) << D3D12HubProbe::drawState(*impl).failure;
    }

    // A table's texels, four floats each, row after row.
    std::vector<float> texels(D3D12Texture& table)
    {
        std::vector<uint8_t> bytes;
        uint32_t width = 0;
        uint32_t rows = 0;
        std::string failure;
        EXPECT_TRUE(readSubresource(D3D12HubProbe::gpu(*impl), table, 0, 16, bytes, width, rows, failure)) << failure;
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    // The air seen toward each point through the frame's atmosphere bindings: the light and
    // the transmittance, one pair a point.
    std::vector<std::array<float, 8>> airSeen(const std::vector<std::array<float, 3>>& points)
    {
        std::vector<uint8_t> code;
        std::string failure;
        EXPECT_TRUE(compileShaderText(atmoPrelude() + kAirSeenProbe, "csAirSeen", "cs_5_0", 0, code, failure))
            << failure;
        const D3D12Program* probe = D3D12HubProbe::programs(*impl).addProgram(std::move(code), &failure);
        D3D12TextureDesc desc;
        desc.width = 16;
        desc.height = 2;
        desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        desc.shaderView = true;
        desc.unordered = true;
        D3D12Texture seen;
        EXPECT_TRUE(probe && D3D12HubProbe::gpu(*impl).createCommittedTexture(desc, seen, &failure)) << failure;
        std::array<float, 64> asked{};
        for (size_t i = 0; i < points.size() && i < 16; ++i)
            std::copy(points[i].begin(), points[i].end(), asked.begin() + ptrdiff_t(i * 4));
        D3D12DrawState& s = D3D12HubProbe::drawState(*impl);
        s.constants[0] = D3D12HubProbe::gpu(*impl).uploadConstants(asked.data(), uint32_t(sizeof asked), 256);
        s.unordered[0] = &seen;
        EXPECT_TRUE(s.dispatchCompute(probe, 1, 1, 1)) << s.failure;
        s.unordered[0] = nullptr;
        const std::vector<float> texels = this->texels(seen);
        std::vector<std::array<float, 8>> out(points.size());
        for (size_t i = 0; i < points.size() && texels.size() >= 128; ++i)
            for (size_t c = 0; c < 4; ++c) {
                out[i][c] = texels[i * 4 + c];
                out[i][4 + c] = texels[(16 + i) * 4 + c];
            }
        return out;
    }

    // The point a distance away (metres) at an elevation and an azimuth from the sun
    // (degrees), from the eye in world units.
    static std::array<float, 3> pointAt(float elevation, float azimuth, float metres)
    {
        const float e = elevation * kPi / 180.0f;
        const float a = std::atan2(kSunAcross[0], kSunAcross[1]) + azimuth * kPi / 180.0f;
        const float units = metres / kMetresPerUnit;
        return {units * std::cos(e) * std::sin(a), -units * std::sin(e), units * std::cos(e) * std::cos(a)};
    }

    static void expectClose(const float* gpu, const Rgb& cpu, float absolute, float relative, const char* what, int x,
                            int y)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(gpu[c], cpu[size_t(c)], absolute + relative * std::fabs(cpu[size_t(c)]))
                << what << " at " << x << "," << y << " channel " << c;
    }

    AtmoModel model;
    float horizon = 0.0f;
    std::unique_ptr<D3D12Renderer> renderer;
    D3D12Renderer::Impl* impl = nullptr;
};

TEST_F(D3D12AtmosphereBakeTest, TheTransmittanceTableIsTheHostModelsTable)
{
    const std::vector<float> gpu = texels(D3D12HubProbe::atmosphere(*impl).transmittance);
    ASSERT_EQ(gpu.size(), size_t(256) * 128 * 4);
    float worst = 0.0f;
    for (size_t i = 0; i < size_t(256) * 128; ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::fabs(gpu[i * 4 + size_t(c)] - model.transmittanceTable[i * 3 + size_t(c)]));
    EXPECT_LT(worst, 2e-3f);
    // Looking down from the lowest row meets the ground; straight up from the top row is clear.
    EXPECT_EQ(gpu[0], 0.0f);
    EXPECT_GT(gpu[(size_t(127) * 256 + 255) * 4], 0.99f);
}

TEST_F(D3D12AtmosphereBakeTest, TheSkyTableHoldsTheHostModelsSkyAtEachTexel)
{
    const std::vector<float> gpu = texels(D3D12HubProbe::atmosphere(*impl).sky);
    ASSERT_EQ(gpu.size(), size_t(256) * 256 * 4);
    for (int row : {0, 40, 100, 127, 128, 131, 200, 255})
        for (int column : {0, 64, 200, 255}) {
            const float elevation = skyTableElevation((float(row) + 0.5f) / 256.0f, horizon);
            const float azimuth = (float(column) + 0.5f) / 256.0f * 180.0f;
            Rgb radiance;
            Rgb through;
            model.skyRadiance(kAltitude, elevation, azimuth, 0.0f, 32, 12, radiance, through);
            expectClose(&gpu[(size_t(row) * 256 + size_t(column)) * 4], radiance, 2e-5f, 0.02f, "sky", column, row);
        }
    // The sky toward the sun is brighter than away from it, and blue above the horizon.
    const float* toward = &gpu[(size_t(100) * 256) * 4];
    const float* away = &gpu[(size_t(100) * 256 + 255) * 4];
    EXPECT_GT(toward[0], away[0]);
    EXPECT_GT(away[2], away[0]);
}

TEST_F(D3D12AtmosphereBakeTest, TheAerialTableHoldsTheHazeOutToEachSlice)
{
    const std::vector<float> light = texels(D3D12HubProbe::atmosphere(*impl).airLight);
    const std::vector<float> through = texels(D3D12HubProbe::atmosphere(*impl).airTransmittance);
    ASSERT_EQ(light.size(), size_t(32) * 4096 * 4);
    for (int slice : {0, 7, 31})
        for (int row : {3, 60, 64, 70, 127})
            for (int column : {0, 16, 31}) {
                const float elevation = skyTableElevation((float(row) + 0.5f) / 128.0f, horizon);
                const float azimuth = (float(column) + 0.5f) / 32.0f * 180.0f;
                Rgb radiance;
                Rgb transmittance;
                model.skyRadiance(kAltitude, elevation, azimuth, airSliceDistance(slice), 12, 12, radiance,
                                  transmittance);
                const size_t at = (size_t(slice * 128 + row) * 32 + size_t(column)) * 4;
                expectClose(&light[at], radiance, 2e-5f, 0.02f, "air light", column, slice * 128 + row);
                expectClose(&through[at], transmittance, 1e-3f, 0.005f, "air transmittance", column, slice * 128 + row);
            }
}

TEST_F(D3D12AtmosphereBakeTest, TheAirSeenToAPointIsTheHostsHazeOutToIt)
{
    struct Seen {
        const char* name;
        float elevation, azimuth, metres;
        // How far the table's mix of slices, rows and columns may stray from the model.
        float lightSlack, throughSlack;
    };
    // Toward the sun and away, up and below the level (short of the ground, 5.7 km off at
    // 3 degrees down), short of the first slice, between two slices and past the last one.
    const Seen cases[] = {
        {"low toward the sun", 5.0f, 10.0f, 2000.0f, 0.05f, 0.01f},
        {"low away from the sun", 5.0f, 170.0f, 2000.0f, 0.05f, 0.01f},
        {"steep across the sun", 30.0f, 90.0f, 20000.0f, 0.05f, 0.01f},
        {"below the level", -3.0f, 60.0f, 1000.0f, 0.05f, 0.01f},
        {"short of the first slice", 8.0f, 45.0f, 60.0f, 0.05f, 0.002f},
        {"between far slices", 1.0f, 120.0f, 70000.0f, 0.06f, 0.03f},
        {"past the last slice", 12.0f, 135.0f, 400000.0f, 0.05f, 0.02f},
    };
    std::vector<std::array<float, 3>> points;
    for (const Seen& c : cases)
        points.push_back(pointAt(c.elevation, c.azimuth, c.metres));
    const std::vector<std::array<float, 8>> seen = airSeen(points);
    ASSERT_EQ(seen.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Seen& c = cases[i];
        Rgb light;
        Rgb through;
        model.skyRadiance(kAltitude, c.elevation, c.azimuth, std::min(c.metres, kAirFar), 96, 24, light, through);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(seen[i][k], light[k], 1e-5f + c.lightSlack * light[k]) << c.name << " light " << k;
            EXPECT_NEAR(seen[i][4 + k], through[k], 1e-4f + c.throughSlack * (1.0f - through[k]))
                << c.name << " through " << k;
        }
    }
    // What the air does grows with the distance and is stronger toward the sun.
    EXPECT_GT(seen[0][0], seen[1][0]) << "the sun's forward scattering";
    EXPECT_LT(seen[5][6], seen[0][6]) << "more blue taken out far off";
    EXPECT_GT(seen[4][4], 0.99f) << "a point close by is barely hazed";
}

TEST_F(D3D12AtmosphereBakeTest, WithoutItsTableOrAnAtmosphereTheAirIsClear)
{
    const std::vector<std::array<float, 3>> points = {pointAt(5.0f, 10.0f, 2000.0f),
                                                      pointAt(1.0f, 120.0f, 70000.0f),
                                                      {0.0f, 0.0f, 0.0f}};
    const auto expectClear = [](const std::vector<std::array<float, 8>>& seen, const char* why) {
        ASSERT_EQ(seen.size(), 3u) << why;
        for (const std::array<float, 8>& s : seen) {
            EXPECT_EQ(s[0] + s[1] + s[2], 0.0f) << why;
            EXPECT_EQ(s[4] * s[5] * s[6], 1.0f) << why;
        }
    };
    // The eye itself sees no air even with the table bound.
    EXPECT_EQ(airSeen({{0.0f, 0.0f, 0.0f}})[0][4], 1.0f);
    // Before the tables are made nothing is bound at t51 and t52.
    D3D12DrawState& s = D3D12HubProbe::drawState(*impl);
    s.textures[51] = s.textures[52] = nullptr;
    s.texturesChanged = true;
    expectClear(airSeen(points), "no aerial table");
    // A block without an atmosphere: clear air, whatever the table holds.
    impl->bindAtmosphere();
    AtmoConstants clear{};
    s.constants[3] = D3D12HubProbe::gpu(*impl).uploadConstants(&clear, uint32_t(sizeof clear), 1024);
    expectClear(airSeen(points), "no atmosphere");
}

} // namespace
} // namespace qv::test
