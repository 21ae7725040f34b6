#include "atmo_stage_fixture.h"
#include "world/atmosphere/sky_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = AtmoStage::skyTableSize;

std::vector<float> uniformTable(float r, float g, float b)
{
    std::vector<float> table(size_t(kSize) * kSize * 3);
    for (size_t i = 0; i < table.size(); i += 3) {
        table[i] = r;
        table[i + 1] = g;
        table[i + 2] = b;
    }
    return table;
}

// The shaders' table as the host's model would fill it at each texel's centre.
std::vector<float> modelTable(const AtmoStage& stage)
{
    AtmoConstants placed;
    stage.envConstants(placed);
    std::vector<float> table(size_t(kSize) * kSize * 3);
    const float altitude = placed.atmoCam[0];
    for (int r = 0; r < kSize; ++r) {
        const float elevation = skyTableElevation((r + 0.5f) / kSize, placed.atmoSurface[1]);
        for (int c = 0; c < kSize; ++c) {
            Rgb radiance, transmittance;
            stage.model.skyRadiance(altitude, elevation, (c + 0.5f) / kSize * 180.0f, 0.0f, 32, 12, radiance,
                                    transmittance);
            for (int k = 0; k < 3; ++k)
                table[(size_t(r) * kSize + size_t(c)) * 3 + size_t(k)] = radiance[size_t(k)];
        }
    }
    return table;
}

TEST(SkyTableTest, LookupFindsRowsAndColumns)
{
    std::vector<float> table(size_t(kSize) * kSize * 3);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            table[(size_t(r) * kSize + size_t(c)) * 3] = float(r);
            table[(size_t(r) * kSize + size_t(c)) * 3 + 1] = float(c);
        }
    const float horizon = -2.0f;
    const struct {
        int row, column;
    } cases[] = {{0, 0}, {10, 200}, {127, 64}, {128, 5}, {200, 255}};
    for (const auto& c : cases) {
        Rgb out;
        skyTableAt(table, skyTableElevation((c.row + 0.5f) / kSize, horizon), (c.column + 0.5f) / kSize * 180.0f,
                   horizon, out);
        EXPECT_NEAR(out[0], float(c.row), 2e-2) << c.row;
        EXPECT_NEAR(out[1], float(c.column), 1e-3) << c.column;
    }
    Rgb beyond;
    skyTableAt(table, 30.0f, -300.0f, horizon, beyond); // past 180 reads the last column
    EXPECT_EQ(beyond[1], 255.0f);
}

// A sky of one radiance everywhere above the horizontal projects to the two bases that see
// the upper hemisphere, and its irradiance on an upward surface is pi times the radiance.
TEST(SkyTableTest, UniformSkyProjectsExactly)
{
    AtmoStage stage;
    prepareStage(stage);
    const float radiance[3] = {0.5f, 1.0f, 2.0f};
    stage.projectSkyToSh(uniformTable(radiance[0], radiance[1], radiance[2]));
    ASSERT_TRUE(stage.ambientShReady);
    EXPECT_EQ(stage.ambientShCount, 1);
    const std::array<float, 27>& sh = stage.ambientSh;
    for (int k = 0; k < 3; ++k) {
        const double l = radiance[k];
        EXPECT_NEAR(sh[size_t(k)], kPi * 0.282095 * 2.0 * kPi * l, 1e-3 * l) << k;
        EXPECT_NEAR(sh[size_t(3 + k)], 2.0 * kPi / 3.0 * 0.488603 * kPi * l, 1e-3 * l) << k;
        for (int b = 2; b < 9; ++b)
            EXPECT_NEAR(sh[size_t(b * 3 + k)], 0.0, 1e-3 * l) << b;
        const double up = sh[size_t(k)] * 0.282095 + sh[size_t(3 + k)] * 0.488603 - sh[size_t(18 + k)] * 0.315392 -
                          sh[size_t(24 + k)] * 0.546274;
        EXPECT_NEAR(up, kPi * l, 1e-3 * l) << k;
    }
}

TEST(SkyTableTest, GroundBouncesOnlyWithAnAlbedo)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.model.buildTransmittance();
    stage.medium.present = true;
    const std::vector<float> table = uniformTable(1.0f, 1.0f, 1.0f);
    stage.projectSkyToSh(table);
    const std::array<float, 27> bare = stage.ambientSh;
    stage.medium.groundAlbedo = 0.3f;
    stage.projectSkyToSh(table);
    // The lower hemisphere adds to the constant term and lowers the upward one.
    EXPECT_GT(stage.ambientSh[0], bare[0]);
    EXPECT_LT(stage.ambientSh[3], bare[3]);
    EXPECT_EQ(stage.ambientShCount, 2);
}

TEST(SkyTableTest, CheckWaitsForAFit)
{
    AtmoStage stage;
    stage.checkSkyTable(uniformTable(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(stage.tableCheck.compared);
    EXPECT_FALSE(stage.ambientShReady);
}

TEST(SkyTableTest, CheckOfTheModelsOwnTableGolden)
{
    AtmoStage stage;
    prepareStage(stage);
    stage.buildConstants();
    stage.applyFit(true);
    ASSERT_FALSE(stage.fitSamples.empty());
    stage.checkSkyTable(modelTable(stage));
    ASSERT_TRUE(stage.tableCheck.compared);
    EXPECT_TRUE(stage.ambientShReady);
    EXPECT_LT(stage.tableCheck.mean, 1.0f);
    EXPECT_LT(stage.tableCheck.worst, 4.0f);
    EXPECT_EQ(stage.tableCheck.worstText, "elev 90.0 az 0: cpu 98,134,182 shader 99,134,183");

    // A table far from the model is reported at its worst sample.
    stage.checkSkyTable(uniformTable(0.0f, 0.0f, 0.0f));
    EXPECT_GT(stage.tableCheck.worst, 100.0f);
    EXPECT_EQ(stage.tableCheck.worstText, "elev 0.0 az 0: cpu 255,227,190 shader 0,0,0");
}

} // namespace
} // namespace qv
