// The atmosphere's bake programs through the executor: the transmittance table the GPU draws
// is the host model's table, the sky table holds the host model's sky radiance at each
// texel's elevation and azimuth from the sun, and the aerial table the light and the
// transmittance the host's haze samples give out to each slice's distance.
#include "d3d12_renderer_rig.h"

#include "world/atmosphere/atmo_model_block.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "world/atmosphere/air_table.h"
#include "world/atmosphere/atmo_model.h"
#include "world/atmosphere/atmo_stage.h"
#include "world/atmosphere/sky_table.h"
#include "world/options/renderer_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv::test {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kAltitude = 300.0f;
constexpr float kSunElevation = 25.0f;

class D3D12AtmosphereBakeTest : public D3D12RendererRig {
protected:
    void SetUp() override
    {
        D3D12RendererRig::SetUp();
        renderer = make();
        start(*renderer);
        impl = &renderer->impl();
        RendererOptions options = impl->planes.options();
        options.skyMode = SkyMode::physical;
        impl->planes.setOptions(options);

        model.params.sunElevation = kSunElevation;
        model.derive();
        model.buildTransmittance();
        AtmoStage& sky = impl->resolve.atmosphere;
        sky.options = &impl->planes.options();
        sky.switches = {true, true, true, true};
        sky.fitsAdopted = 1;
        AtmoConstants& k = sky.constants;
        k = atmoBlockOf(model, kAltitude, 0.2f);
        // The sun turned off the table's azimuth 0: the tables are made about the sun.
        const float e = kSunElevation * kPi / 180.0f;
        k.atmoSun = {0.3f * std::cos(e), -std::sin(e), 0.95393920f * std::cos(e), 1.0f};
        horizon = k.atmoSurface[1];
        impl->gpu.openCommandList();
        ASSERT_TRUE(impl->updateAtmosphereTables()) << impl->atmosphere.reason;
        ASSERT_EQ(impl->atmosphere.refused, 0u) << impl->drawState.failure;
    }

    // A table's texels, four floats each, row after row.
    std::vector<float> texels(D3D12Texture& table)
    {
        std::vector<uint8_t> bytes;
        uint32_t width = 0;
        uint32_t rows = 0;
        std::string failure;
        EXPECT_TRUE(readSubresource(impl->gpu, table, 0, 16, bytes, width, rows, failure)) << failure;
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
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
    const std::vector<float> gpu = texels(impl->atmosphere.transmittance);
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
    const std::vector<float> gpu = texels(impl->atmosphere.sky);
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
    const std::vector<float> light = texels(impl->atmosphere.airLight);
    const std::vector<float> through = texels(impl->atmosphere.airTransmittance);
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

} // namespace
} // namespace qv::test
